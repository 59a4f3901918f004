// Reading and writing pictures with Qt Gui.
#include "lumetra/scanio/scan_image_io.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "lumetra/calibration/replace_file.h"
#include "platform/file_io.h"

namespace lumetra {

namespace {

QString Path(const std::string& path) { return QString::fromUtf8(path.data(), static_cast<int>(path.size())); }

// The picture is encoded into memory first, so an encoder that fails leaves the file at path
// untouched and ReplaceFileContent is handed only a complete picture.
bool Encode(const QImage& image, const char* format, const std::string& path, std::string& error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) {
    error = path + ": cannot encode the picture as " + format + ": " + writer.errorString().toStdString();
    return false;
  }
  return ReplaceFileContent(path, bytes.toStdString(), error);
}

}  // namespace

// Turns away folders and pipes, then pictures with too many pixels, and only then decodes and
// converts to 16-bit gray samples. The result is built in a local and moved into image at the end,
// so a false return leaves image as it was.
bool LoadScanImage(const std::string& path, GrayImage& image, std::string& error) {
  // A folder, a pipe or a device is told as such (a pipe would otherwise be waited on); any
  // other failure to open is the picture reader's to tell.
  int cause = 0;
  // The descriptor serves only this test and is closed at once; the reader opens the path again by
  // name.
  const int fd = platform::OpenRegularFileForReading(path, cause);
  if (fd >= 0) {
    ::close(fd);
  } else if (cause == EISDIR || cause == platform::kNotARegularFile) {
    error = path + ": " + ReadFailureText(cause);
    return false;
  }
  QImageReader reader(Path(path));
  reader.setAutoTransform(true);
  QImageReader::setAllocationLimit(2048);  // MB: a 16-bit colour scan of A4 at 600 dpi needs 280
  const QSize size = reader.size();
  // The size is asked for before the pixels are decoded. The product is taken in long long because
  // 50000 x 50000 would overflow an int. A format that cannot tell its size skips this check and
  // is bounded by the allocation limit alone.
  if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxScanPixels) {
    error = path + ": the picture has " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
            " pixels, more than can be read (scan at 600 dpi or less)";
    return false;
  }
  QImage picture = reader.read();
  if (picture.isNull()) {
    error = path + ": cannot be read as a picture: " + reader.errorString().toStdString();
    return false;
  }
  GrayImage out;
  out.width = picture.width();
  out.height = picture.height();
  out.samples.resize(static_cast<size_t>(out.width) * out.height);
  const QImage::Format f = picture.format();
  const bool deep = f == QImage::Format_Grayscale16 || f == QImage::Format_RGBX64 || f == QImage::Format_RGBA64 ||
                    f == QImage::Format_RGBA64_Premultiplied;
  // bits records the depth of the decoded picture only; the samples run from 0 to 65535 either
  // way, so 8-bit white is stored as 65535.
  out.bits = deep ? 16 : 8;
  const bool palette = f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
  if (f == QImage::Format_Grayscale16 || f == QImage::Format_Grayscale8 || (palette && picture.isGrayscale())) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale16);
    for (int y = 0; y < out.height; ++y) {
      const auto* line = reinterpret_cast<const quint16*>(gray.constScanLine(y));
      std::copy(line, line + out.width, out.samples.begin() + static_cast<long>(y) * out.width);
    }
  } else {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGBX64);
    for (int y = 0; y < out.height; ++y) {
      const auto* line = reinterpret_cast<const QRgba64*>(rgb.constScanLine(y));
      for (int x = 0; x < out.width; ++x) {
        const QRgba64 c = line[x];
        // The weights add up to 1, so equal channels keep their value; pure red at 65535 gives
        // 13932.7, stored as 13933.
        const double v = 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
        out.samples[static_cast<size_t>(y) * out.width + x] = static_cast<std::uint16_t>(std::lround(std::min(v, 65535.0)));
      }
    }
    // Set by how the picture is stored, not by its pixels: an RGB file with three equal channels
    // counts as colour too.
    out.color = true;
  }
  image = std::move(out);
  return true;
}

bool SaveTargetPng(const std::string& path, const Gray8Image& image, int dpi, std::string& error) {
  QImage picture(image.width, image.height, QImage::Format_Grayscale8);
  for (int y = 0; y < image.height; ++y) {
    std::copy(image.pixels.begin() + static_cast<long>(y) * image.width,
              image.pixels.begin() + static_cast<long>(y + 1) * image.width, picture.scanLine(y));
  }
  // Qt takes the resolution in dots per metre: 600 dpi / 0.0254 is 23622.05, rounded to 23622.
  const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  picture.setDotsPerMeterX(dpm);
  picture.setDotsPerMeterY(dpm);
  return Encode(picture, "png", path, error);
}

bool SaveTargetFiles(const std::string& picture, const TargetLayout& layout, const std::string& date,
                     std::string& layoutPath, std::string& error) {
  layoutPath = TargetLayoutPathFor(picture);
  // The layout is written only after the picture succeeded; layoutPath is already set by then,
  // whatever the result.
  return SaveTargetPng(picture, RenderTarget(layout, date), layout.dpi, error) &&
         ReplaceFileContent(layoutPath, FormatLayoutJson(layout), error);
}

bool SaveScanImage(const std::string& path, const GrayImage& image, const std::string& format, int bits, bool rgb,
                   std::string& error) {
  QImage picture(image.width, image.height, bits == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
  for (int y = 0; y < image.height; ++y) {
    uchar* line = picture.scanLine(y);
    for (int x = 0; x < image.width; ++x) {
      const std::uint16_t v = image.At(x, y);
      if (bits == 16) {
        reinterpret_cast<quint16*>(line)[x] = v;
      } else {
        // Rounds to the nearest 8-bit level: 128 gives 0, 129 gives 1 and 65535 gives 255.
        line[x] = static_cast<uchar>((v + 128) / 257);
      }
    }
  }
  if (rgb) picture = picture.convertToFormat(bits == 16 ? QImage::Format_RGBX64 : QImage::Format_RGB888);
  return Encode(picture, format == "tiff" ? "tiff" : "png", path, error);
}

}  // namespace lumetra
