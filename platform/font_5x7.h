// A 5 x 7 pixel font for text drawn into pictures by our own code (test pictures, printed
// targets): the printable ASCII characters, small letters drawn as capitals. No Qt here.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kFontColumns = 5;
constexpr int kFontRows = 7;

// The seven rows of the glyph of c, from the top; bit 4 of a row is its leftmost pixel. Small
// letters give their capital; a character outside the printable ASCII range gives nullptr.
const std::uint8_t* FontGlyph(unsigned char c);

}  // namespace platform
