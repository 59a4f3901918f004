// PNG files made by tests, with libpng (link PNG::PNG): any colour type, depth and interlacing,
// so that a reader meets what it will meet in the field.
#pragma once

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest {

struct sPngSpec {
  int Width = 1;
  int Height = 1;
  int ColourType = PNG_COLOR_TYPE_GRAY;  // PNG_COLOR_TYPE_...
  int Depth = 8;                         // bits a sample: 1, 2, 4, 8 or 16
  bool Interlaced = false;
  // Palette entries (PNG_COLOR_TYPE_PALETTE) as 0xRRGGBB.
  std::vector<std::uint32_t> Palette;
};

// The file's bytes: samples row by row, channels interleaved (for a palette: the indexes).
inline std::string PngBytes(const sPngSpec& spec, const std::vector<std::uint16_t>& samples) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  const int channels = spec.ColourType == PNG_COLOR_TYPE_RGB          ? 3
                       : spec.ColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : spec.ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                      : 1;
  // Packed rows, built before any libpng call that may jump.
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(spec.Height));
  for (int y = 0; y < spec.Height; ++y) {
    std::vector<png_byte>& row = rows[static_cast<std::size_t>(y)];
    const int perRow = spec.Width * channels;
    if (spec.Depth == 16) {
      for (int i = 0; i < perRow; ++i) {
        const std::uint16_t v = samples[static_cast<std::size_t>(y) * perRow + i];
        row.push_back(static_cast<png_byte>(v >> 8));
        row.push_back(static_cast<png_byte>(v & 0xFF));
      }
    } else {
      row.assign((static_cast<std::size_t>(perRow) * spec.Depth + 7) / 8, 0);
      for (int i = 0; i < perRow; ++i) {
        const unsigned v = samples[static_cast<std::size_t>(y) * perRow + i];
        const std::size_t bit = static_cast<std::size_t>(i) * spec.Depth;
        row[bit / 8] |= static_cast<png_byte>(v << (8 - spec.Depth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  std::vector<png_color> palette;
  for (std::uint32_t c : spec.Palette) {
    palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write the PNG");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.Width), static_cast<png_uint_32>(spec.Height), spec.Depth,
               spec.ColourType, spec.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An 8- or 16-bit gray picture of width x height whose pixel (x, y) is value(x, y).
template <class Value>
std::string GrayPng(int width, int height, int depth, Value value) {
  sPngSpec spec;
  spec.Width = width;
  spec.Height = height;
  spec.Depth = depth;
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) samples.push_back(static_cast<std::uint16_t>(value(x, y)));
  }
  return PngBytes(spec, samples);
}

}  // namespace kvtest
