#pragma once
// The window's picture as its tests look at it; the program itself never does.

#include <cstdint>

#include "platform/sdl/sdl_window.h"

namespace vand {

struct SdlWindowProbe {
  // What the window shows at one of its pixels, 0xRRGGBB.
  static std::uint32_t PixelAt(SdlWindow& window, int x, int y);
  // Its size in pixels, and a new one as a user would drag it.
  static void Size(SdlWindow& window, int& width, int& height);
  static void Resize(SdlWindow& window, int width, int height);
  // Whether it covers the whole screen (Alt+Enter).
  static bool FullScreen(SdlWindow& window);
  // The text caret the window last gave SDL, in window pixels; false while it gave none.
  static bool TextCaret(SdlWindow& window, int& x, int& y, int& width, int& height);
};

}  // namespace vand
