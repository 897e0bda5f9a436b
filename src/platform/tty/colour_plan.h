#pragma once
// What each DOS colour pair is sent to the terminal as, from what the terminal offers.

#include <array>

namespace vand {

// The palette abilities of a terminal, from its terminfo entry.
struct ColourAbilities {
  int colours = 0;      // max_colors; 0 or less for none
  bool direct = false;  // colours are 24-bit RGB values (the RGB flag)
};

// One look as the terminal is told it: palette numbers (-1 for the terminal's default)
// and the attributes that stand in for missing colours.
struct SentColour {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const SentColour&, const SentColour&) = default;
};

class ColourPlan {
 public:
  // background: 0..15, of which 8..15 show as the dark eight.
  const SentColour& For(int foreground, int background) const { return looks_[foreground & 15][background & 7]; }
  std::array<std::array<SentColour, 8>, 16> looks_{};
};

ColourPlan PlanColours(const ColourAbilities& abilities);

}  // namespace vand
