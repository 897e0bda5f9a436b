// The window's picture drawn again over the one it holds: only what differs is drawn, and
// the result is the same as drawing it whole.

#include <gtest/gtest.h>

#include <memory>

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
  DrawPicture(now, *over, &was);
  EXPECT_TRUE(*over == *whole);

  // From a graphics screen nothing is taken as drawn already.
  DisplayState graphics{DisplayMode::Graphics, nullptr, nullptr, false, 1, 1};
  auto fromGraphics = std::make_unique<Picture>();
  DrawPicture(graphics, *fromGraphics);
  DrawPicture(now, *fromGraphics, &graphics);
  EXPECT_TRUE(*fromGraphics == *whole);
}

}  // namespace
}  // namespace vand
