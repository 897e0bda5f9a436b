#include "platform/shared/braille.h"

#include "text/vga_palette.h"

namespace vand {

BrailleCell BrailleAt(const Framebuffer& pixels, int row, int column) {
  static constexpr int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  // A cell has one colour: that of its last lit pixel, in the mode's standard palette.
  int bits = 0, colour = 0;
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      for (int py = 0; py < 2; ++py)
        for (int px = 0; px < 2; ++px) {
          const int x = column * 4 + dx * 2 + px, y = row * 8 + dy * 2 + py;
          const int v = pixels[y * kGraphicsWidth + x] & 3;
          if (v) bits |= kDotBit[dy][dx], colour = v;
        }
  return {bits ? static_cast<char32_t>(0x2800 + bits) : U' ', kGraphicsColours[colour]};
}

char32_t HalfBlockOf(char32_t braille) {
  if (braille < 0x2800 || braille > 0x28FF) return braille;
  const bool upper = (braille & 0x1B) != 0, lower = (braille & 0xE4) != 0;
  return upper && lower ? U'\u2588' : upper ? U'\u2580' : lower ? U'\u2584' : U' ';
}

}  // namespace vand
