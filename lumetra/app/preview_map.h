// The preview's pixel mapping, without Qt.
//
// The pattern's pixels are one run of b-byte units (b = bits per pixel / 8) read from the
// pattern as loaded and written into the displayed pattern at the same offset. With
// map(v) = 255 - table[v].y, the output level of the curve:
//
//   curve slot 0 (Gray)   bytes 0, 1, 2 = map(s0)
//   curve slot 1 (RGB)    byte 0 = map(s0), byte 1 = map(s1), byte 2 = map(s2)
//   curve slot 2 (Red)    byte 2 = map(s2)
//   curve slot 3 (Green)  byte 1 = map(s1)
//   curve slot 4 (Blue)   byte 0 = map(s0)
//
// only for bytes that exist in a b-byte pixel. Bytes not written keep their value in the
// target; the fourth byte of 32-bit pixels is never written. Nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

// map(v) for v = 0..255.
using OutputLut = std::array<uint8_t, 256>;

// Fills lut with 255 - table[v].y for a table of exactly 256 entries (any point type with
// a member y; the output level is kept to its low 8 bits, as a byte store does). False,
// with lut unchanged, for a table of another length.
template <class Point>
bool MakeOutputLut(const std::vector<Point>& table, OutputLut& lut) {
  if (table.size() != lut.size()) return false;
  for (size_t v = 0; v < lut.size(); ++v) {
    lut[v] = static_cast<uint8_t>(255 - static_cast<int64_t>(table[v].y));
  }
  return true;
}

// Applies the mapping of curveIndex to the floor(imageSize / b) pixels of source and
// writes the result into target (same layout). Bits per pixel other than 8, 16, 24 and
// 32, or a curve slot other than 0..4, write nothing. source and target must not overlap
// unless they are the same buffer.
void MapPreviewPixels(int curveIndex, const OutputLut& lut, const uint8_t* source, uint8_t* target,
                      size_t imageSize, int bitsPerPixel);

namespace detail {

// The implementations of the mapping. The portable loop is the reference: the vector ones
// (x86-64 only) give the same bytes for every slot, pixel size and length. MapPreviewPixels
// takes the path SelectedMapPath() names.
enum class MapPath { Scalar, Avx2, Avx512Vbmi };
constexpr MapPath kMapPaths[] = {MapPath::Scalar, MapPath::Avx2, MapPath::Avx512Vbmi};

// "scalar", "avx2", "avx512vbmi": the names the environment variable KV_MAP_PATH takes.
const char* MapPathName(MapPath path);
// True when this build has the path and this processor (and its operating system) runs it.
bool CanRunMapPath(MapPath path);
// The path for a request (the value of KV_MAP_PATH; nullptr or empty: none): the path it names
// when the processor runs it, otherwise the fastest one it runs. note is empty, or says why the
// request was not followed. canRun tells which paths the processor runs (tests pass others).
MapPath ChooseMapPath(const char* requested, std::string& note, bool (*canRun)(MapPath) = CanRunMapPath);
// ChooseMapPath of KV_MAP_PATH, made once; its note, if any, goes to standard error then.
MapPath SelectedMapPath();
// The mapping on the given path; CanRunMapPath(path) must be true.
void MapPreviewPixelsWith(MapPath path, int curveIndex, const OutputLut& lut, const uint8_t* source,
                          uint8_t* target, size_t imageSize, int bitsPerPixel);
// The portable implementation.
void MapPreviewPixelsScalar(int curveIndex, const OutputLut& lut, const uint8_t* source,
                            uint8_t* target, size_t imageSize, int bitsPerPixel);

}  // namespace detail

}  // namespace lumetra
