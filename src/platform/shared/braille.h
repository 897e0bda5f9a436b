#pragma once
// The 320 x 200 graphics screen on a text terminal: each of the 80 x 25 cells shows its
// 4 x 8 pixels as one braille character of 2 x 4 dots, a dot for each 2 x 2 block.

#include <cstdint>

#include "platform/display.h"

namespace vand {

struct BrailleCell {
  char32_t glyph = U' ';  // a blank where no pixel is lit
  std::uint8_t colour = 0;  // DOS colour of the cell's lit pixels
  friend bool operator==(const BrailleCell&, const BrailleCell&) = default;
};

// row 0..24, column 0..79.
BrailleCell BrailleAt(const Framebuffer& pixels, int row, int column);

// A braille cell as the block of its lit half (upper, lower, both, or a blank), for a
// font that has no braille: dots 1, 2, 4, 5 are the upper half, dots 3, 6, 7, 8 the lower.
char32_t HalfBlockOf(char32_t braille);

}  // namespace vand
