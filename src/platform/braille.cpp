#include "platform/braille.h"

namespace vand {

BrailleCell BrailleAt(const Framebuffer& pixels, int row, int column) {
  static constexpr int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  // The mode's standard palette in DOS colours: black, cyan, magenta and light grey (7).
  // The mode calls its fourth colour white, but it is the grey of the text screen's
  // ordinary letters, not bright white (15). A cell has one colour: that of its last lit
  // pixel.
  static constexpr std::uint8_t kModeColour[4] = {0, 3, 5, 7};
  int bits = 0, colour = 0;
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      for (int py = 0; py < 2; ++py)
        for (int px = 0; px < 2; ++px) {
          const int x = column * 4 + dx * 2 + px, y = row * 8 + dy * 2 + py;
          const int v = pixels[y * kGraphicsWidth + x] & 3;
          if (v) bits |= kDotBit[dy][dx], colour = v;
        }
  return {bits ? static_cast<char32_t>(0x2800 + bits) : U' ', kModeColour[colour]};
}

}  // namespace vand
