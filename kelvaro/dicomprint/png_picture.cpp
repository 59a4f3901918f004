/*
 * Reads a grayscale PNG into an sGrayPicture. The version with a path checks the file, loads it
 * whole into memory and passes the bytes on; these are tested for the PNG signature and decoded by
 * libpng, which fetches its data and reports its errors through one shared sSource. A refusal of
 * the code's own takes the same jump out of libpng as a damaged file, with the reason already in
 * why. The caller's picture changes only after a complete decode.
 */
#include "kelvaro/dicomprint/png_picture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelvaro::dicomprint {

namespace {

// A PNG file larger than this is not read (a picture of the largest size, uncompressed, is less).
constexpr long long kFileBytesMax = 1LL << 30;

// Serves libpng as read pointer and error pointer at once. Bytes is borrowed and must outlive the
// decoding; At stays at or below its size, or the subtraction in ReadData would wrap.
struct sSource {
  const std::string* Bytes = nullptr;
  std::size_t At = 0;
  std::string Error;
};

void ReadData(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<sSource*>(png_get_io_ptr(png));
  if (count > source->Bytes->size() - source->At) png_error(png, "the file ends early");
  std::memcpy(out, source->Bytes->data() + source->At, count);
  source->At += count;
}

void OnError(png_structp png, png_const_charp message) {
  static_cast<sSource*>(png_get_error_ptr(png))->Error = message ? message : "unknown error";
  // libpng requires that an error handler does not return. The text is copied first, because the
  // jump abandons the frames it may live in.
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

std::string At(png_uint_32 x, png_uint_32 y) { return "pixel " + std::to_string(x) + ", " + std::to_string(y); }

// Decodes the picture. Only plain values live in this frame across setjmp: a libpng error jumps
// back to it from any depth, and everything it owns is in the caller's frame.
bool Decode(sSource& source, sGrayPicture& picture, std::vector<png_byte>& image, std::string& why, long long maxPixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
  if (!png) {
    why = "cannot be read (no memory for the PNG reader)";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 at first; a later png_error arrives here again with 1, so one branch frees
  // libpng's memory for all failures from here on. png and info are not reassigned between the
  // two, which keeps their values valid after the jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (why.empty()) why = "is a damaged PNG file (" + source.Error + ")";
    return false;
  }
  png_set_read_fn(png, &source, ReadData);
  // Of the chunks only the picture's own are read (header, palette, transparency, pixels): every
  // other one is skipped unread. libpng allocates a chunk it reads whole before its data, so a
  // suggested palette whose length field claims 2 GB took that much of a file of 82 bytes.
  static const png_byte kSkipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0"
                                      "sPLT\0sRGB\0tEXt\0tIME\0zTXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  // Each entry takes five bytes, four letters and a zero (the string's own end closes the last),
  // so 85 / 5 = 17 names.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, static_cast<int>(sizeof kSkipped / 5));
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  // Tested before any buffer is sized from these numbers. 16384 x 16384 passes the side limit but
  // has 268 million pixels and fails the default limit of 60 million.
  if (width > static_cast<png_uint_32>(kPictureSideMax) || height > static_cast<png_uint_32>(kPictureSideMax) ||
      static_cast<long long>(width) * height > maxPixels) {
    why = "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; the test print takes at most " +
          std::to_string(kPictureSideMax) + " on a side and " + std::to_string(maxPixels / 1000000) +
          " million pixels in all";
    png_error(png, "too large");
  }
  // Brings every kind of PNG to 8 or 16 bits in 1 to 4 channels. A palette becomes RGB so that its
  // entries can be compared for gray, and a 1-bit white becomes 255.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // PNG stores 16-bit samples high byte first; the copy into v below needs them in the machine's
  // order.
  if (depth == 16) png_set_swap(png);
#endif
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const int bytes = png_get_bit_depth(png, info) == 16 ? 2 : 1;
  const std::size_t rowBytes = png_get_rowbytes(png, info);

  // An interlaced picture comes in passes over the whole of it; a plain one row by row.
  const std::size_t rowsHeld = passes > 1 ? height : 1;
  image.assign(rowBytes * rowsHeld, 0);
  picture.Columns = static_cast<int>(width);
  picture.Rows = static_cast<int>(height);
  picture.Depth = bytes == 2 ? 16 : 8;
  picture.Pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const std::uint32_t opaque = bytes == 2 ? 0xFFFF : 0xFF;
  const bool alpha = channels == 2 || channels == 4;
  const int colours = alpha ? channels - 1 : channels;

  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_bytep row = image.data() + (passes > 1 ? rowBytes * y : 0);
      png_read_row(png, row, nullptr);
      // A pass fills in only some pixels of an interlaced picture, so its rows are complete, and
      // can be judged, in the last one.
      if (pass + 1 < passes) continue;
      for (png_uint_32 x = 0; x < width; ++x) {
        std::uint32_t value[4] = {};
        for (int c = 0; c < channels; ++c) {
          const png_byte* p = row + (static_cast<std::size_t>(x) * channels + c) * bytes;
          std::uint16_t v = p[0];
          if (bytes == 2) std::memcpy(&v, p, 2);
          value[c] = v;
        }
        if (alpha && value[channels - 1] != opaque) {
          why = "has transparent pixels (" + At(x, y) + "); the test print sends every pixel as it is";
          png_error(png, "transparent");
        }
        if (colours == 3 && (value[0] != value[1] || value[1] != value[2])) {
          why = "is a colour picture (" + At(x, y) + " is not gray); the test print sends grayscale";
          png_error(png, "colour");
        }
        picture.Pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint16_t>(value[0]);
      }
    }
  }
  // Reads on to the closing chunk, so a file cut off after its last row is refused too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadPngPictureBytes(const std::string& bytes, sGrayPicture& picture, std::string& why, long long maxPixels) {
  why.clear();
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    why = "is not a PNG file";
    return false;
  }
  sSource source;
  source.Bytes = &bytes;
  std::vector<png_byte> image;
  sGrayPicture read;
  if (!Decode(source, read, image, why, maxPixels)) return false;
  picture = std::move(read);
  return true;
}

bool ReadPngPicture(const std::string& path, sGrayPicture& picture, std::string& why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    why = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "is not a file";
    return false;
  }
  if (info.st_size > kFileBytesMax) {
    why = "is larger than a PNG file of the largest picture can be";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened ends here; an empty one passes and is refused below as no PNG.
  if (!in && !in.eof()) {
    why = "cannot be read";
    return false;
  }
  return ReadPngPictureBytes(bytes, picture, why);
}

}  // namespace kelvaro::dicomprint
