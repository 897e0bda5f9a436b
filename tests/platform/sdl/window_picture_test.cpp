// The window's picture drawn again over the one it holds: only what differs is drawn, and
// the result is the same as drawing it whole.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sdl/window_picture.h"

namespace vand {
namespace {

TEST(WindowPicture, DrawnOverThePreviousDisplayItIsTheSameAsDrawnWhole) {
  auto before = std::make_unique<TextPage>();
  auto after = std::make_unique<TextPage>();
  for (int i = 0; i < kRows * kColumns; ++i) (*before)[i] = {static_cast<std::uint8_t>('A' + i % 26), 14, 1};
  *after = *before;
  (*after)[5 * kColumns + 7] = {'*', 11, 0};   // a changed cell
  (*after)[24 * kColumns + 79] = {' ', 7, 4};  // the last one
  DisplayState was{DisplayMode::Text, before.get(), nullptr, true, 3, 4};
  DisplayState now{DisplayMode::Text, after.get(), nullptr, true, 10, 20};  // the cursor moved

  auto whole = std::make_unique<Picture>();
  DrawPicture(now, *whole);
  auto over = std::make_unique<Picture>();
  DrawPicture(was, *over);
  std::vector<PictureRect> drawn;
  DrawPicture(now, *over, &was, &drawn);
  EXPECT_TRUE(*over == *whole);
  // Only the changed cells were drawn, row by row: the old cursor's, the cell, the new
  // cursor's, the last cell.
  const std::vector<PictureRect> cells = {{24, 32, 8, 16}, {56, 80, 8, 16}, {152, 144, 8, 16}, {632, 384, 8, 16}};
  EXPECT_EQ(drawn, cells);

  // Neighbouring changed cells are one run; nothing changed, nothing drawn.
  auto third = std::make_unique<TextPage>(*after);
  (*third)[kColumns + 10] = (*third)[kColumns + 11] = (*third)[kColumns + 13] = {'#', 2, 0};
  DisplayState next{DisplayMode::Text, third.get(), nullptr, true, 10, 20};
  DrawPicture(next, *over, &now, &drawn);
  EXPECT_EQ(drawn, (std::vector<PictureRect>{{80, 16, 16, 16}, {104, 16, 8, 16}}));
  DrawPicture(next, *over, &next, &drawn);
  EXPECT_TRUE(drawn.empty());

  // From a graphics screen nothing is taken as drawn already.
  DisplayState graphics{DisplayMode::Graphics, nullptr, nullptr, false, 1, 1};
  auto fromGraphics = std::make_unique<Picture>();
  DrawPicture(graphics, *fromGraphics);
  DrawPicture(now, *fromGraphics, &graphics, &drawn);
  EXPECT_TRUE(*fromGraphics == *whole);
  EXPECT_EQ(drawn, (std::vector<PictureRect>{{0, 0, kPictureWidth, kPictureHeight}}));
}

}  // namespace
}  // namespace vand
