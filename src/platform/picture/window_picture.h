#pragma once
// The window's picture, with no window system in it: the display state drawn as the
// original hardware showed it, 640 x 400 pixels of DOS colour numbers (80 x 25 cells of
// 8 x 16 glyphs, or the 320 x 200 graphics screen with each pixel 2 x 2), and where that
// picture goes in a window of any size.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace vand {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 400;

using Picture = std::array<std::uint8_t, kPictureWidth * kPictureHeight>;

// Draws the display into the picture. Backgrounds 8..15 show as the dark eight; a shown
// cursor is the underline of its cell in the cell's foreground; nothing blinks. `before`:
// the text display the picture holds already, so that only the cells that differ from it
// are drawn; none draws them all. `drawn`, where given, receives the parts of the picture
// that were drawn (runs of cells on a row, or the whole picture), so that the window need
// look nowhere else for a change.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};
void DrawPicture(const DisplayState& display, Picture& picture, const DisplayState* before = nullptr,
                 std::vector<PictureRect>* drawn = nullptr);

// The picture scaled by a whole multiple (at least 1) as large as fits, centred (a window
// smaller than the picture shows the notice instead).
struct Placement {
  int scale = 1;
  int left = 0;  // window pixel of the picture's left edge; negative when cut off
  int top = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement PlacePicture(int windowWidth, int windowHeight);

// What a window smaller than the picture shows instead of a cut-off middle: the notice of
// the terminal in light grey on black, line by line centred, width x height colour numbers.
std::vector<std::uint8_t> NoticePicture(int width, int height);

// The largest whole multiple of the picture that fits an area (at least 1).
int LargestScale(int areaWidth, int areaHeight);

}  // namespace vand
