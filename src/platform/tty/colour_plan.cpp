#include "platform/tty/colour_plan.h"

#include <climits>

#include "text/vga_palette.h"

namespace vand {

namespace {

// DOS colour number to ANSI colour number: DOS 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

int AnsiOf(int dos) { return kDosToAnsi[dos & 7] + (dos & 8); }

// White on red, the look of the cautions beneath the results.
constexpr int kCautionForeground = 15, kCautionBackground = 4;

unsigned Xterm256Rgb(int index) {
  static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const unsigned g = 8 + 10 * (index - 232);
    return g << 16 | g << 8 | g;
  }
  const int i = index - 16;
  return unsigned(levels[i / 36]) << 16 | unsigned(levels[i / 6 % 6]) << 8 | unsigned(levels[i % 6]);
}

// The palette entry of the xterm 256-colour cube or grey ramp nearest to an RGB value;
// only 16..255, since the first sixteen follow the user's theme.
int Nearest256(unsigned rgb) {
  int best = 16;
  long bestDistance = LONG_MAX;
  for (int i = 16; i < 256; ++i) {
    const unsigned c = Xterm256Rgb(i);
    const long dr = long(c >> 16) - long(rgb >> 16), dg = long(c >> 8 & 255) - long(rgb >> 8 & 255),
               db = long(c & 255) - long(rgb & 255);
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

// How light a DOS colour looks, from the VGA palette (in thousandths of full white).
int Lightness(int dos) {
  const unsigned rgb = kVgaPalette[dos & 15];
  return int((rgb >> 16) * 299 + (rgb >> 8 & 255) * 587 + (rgb & 255) * 114) / 255;
}

}  // namespace

ColourPlan PlanColours(const ColourAbilities& abilities) {
  ColourPlan plan;
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      SentColour& s = plan.looks_[fg][bg];
      if (abilities.colours < 8) {
        // No colours: a coloured background under text at least as light shows reversed
        // (a list's highlight, light on blue), while dark text on a light background
        // (the list's other items) stays plain, so that the two always differ; a bright
        // foreground shows bold.
        s.reverse = bg != 0 && Lightness(fg) >= Lightness(bg);
        s.bold = fg >= 8;
        // The cautions' white on red stands under the results box, which shows reversed:
        // bold without reverse sets them apart from it.
        if (fg == kCautionForeground && bg == kCautionBackground) s.reverse = false;
      } else if (abilities.colours >= 16 && abilities.direct) {
        s.fg = int(kVgaPalette[fg]), s.bg = int(kVgaPalette[bg]);
      } else if (abilities.colours >= 256) {
        s.fg = Nearest256(kVgaPalette[fg]), s.bg = Nearest256(kVgaPalette[bg]);
      } else if (abilities.colours >= 16) {
        s.fg = AnsiOf(fg), s.bg = AnsiOf(bg);
      } else {
        // Eight colours: the bright foregrounds show bold.
        s.fg = AnsiOf(fg & 7), s.bg = AnsiOf(bg);
        s.bold = fg >= 8;
      }
    }
  return plan;
}

}  // namespace vand
