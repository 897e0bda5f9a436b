// The scale the window opens at on screens of common sizes.

#include <gtest/gtest.h>

#include "platform/sdl/sdl_window.h"

namespace vand {
namespace {

TEST(WindowSize, OpensAtTheLargestWholeScaleThatFitsWithItsFrame) {
  struct Case {
    int width, height;  // the usable part of the screen
    WindowFrame frame;
    int scale;
  } cases[] = {
      {1280, 1024, kUntoldFrame, 2},  // as wide as the screen
      {1280, 994, kUntoldFrame, 2},   // a panel below
      {1280, 800, kUntoldFrame, 1},   // no room for the title bar at twice
      {1024, 768, kUntoldFrame, 1},
      {1366, 768, kUntoldFrame, 1},
      {1920, 1053, kUntoldFrame, 2},
      {2560, 1413, kUntoldFrame, 3},
      {3840, 2160, kUntoldFrame, 5},  // the height decides
      {640, 400, kUntoldFrame, 1},    // smaller than the picture in its frame: never below 1
      {300, 200, kUntoldFrame, 1},
      // A frame the window manager told: its sides count as well.
      {1280, 1024, {4, 4, 30, 4}, 1},
      {1290, 1024, {4, 4, 30, 4}, 2},
      {1920, 1248, {0, 0, 0, 0}, 3},  // none at all
      {1920, 1248, {0, 0, 50, 0}, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpeningScale(c.width, c.height, c.frame), c.scale)
        << c.width << " x " << c.height << " framed " << c.frame.left << "+" << c.frame.right << ", " << c.frame.top
        << "+" << c.frame.bottom;
}

}  // namespace
}  // namespace vand
