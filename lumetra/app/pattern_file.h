// Decoding a test-pattern bitmap file as the preview shows it, without widgets: the check of
// the file's headers, Qt's BMP decoder (never another format), the scaling to 512 x 512 and the
// pixel format that keeps the file's bits per pixel (8-bit indexed for 1, 4 and 8 bits).
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>

namespace lumetra {

// Qt's default allocation limit of 128 MB would refuse large patterns.
constexpr int kPatternAllocationLimitMb = 1024;

// The pattern held in bytes, 512 x 512 in the format of its depth: Format_Indexed8 (1, 4 and 8
// bits per pixel), Format_RGB555 (16), Format_BGR888 (24), Format_RGB32 or Format_ARGB32 (32).
// A null image when the bytes are not a Windows bitmap this program reads, or the decoder would
// need more than allocationLimitMb megabytes.
QImage DecodePatternFile(const QByteArray& bytes, int allocationLimitMb = kPatternAllocationLimitMb);

// The same for the size bytes of a file read from device (open, at the file's start). The
// picture is decoded straight from the device, never held whole as file bytes, and scaled before
// its pixels are converted: the most memory a large pattern takes is about that of its decoded
// picture.
QImage DecodePatternFile(QIODevice& device, qint64 size, int allocationLimitMb = kPatternAllocationLimitMb);

}  // namespace lumetra
