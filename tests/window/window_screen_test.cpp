// The window on a desktop's screen of 1280 x 1024 (a private X display without a window
// manager): the size it opens at, and Alt+Enter to the whole screen and back, the keys
// typed through the X server.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/sdl/sdl_window_probe.h"
#include "support/x_session.h"
#include "text/vga_palette.h"

namespace vand {
namespace {

using namespace std::chrono_literals;

struct WindowOnAScreen : ::testing::Test {
  void SetUp() override {
    if (xvfb.Display().empty()) GTEST_SKIP() << "Xvfb does not start here";
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("WAYLAND_DISPLAY");
    window.emplace();
    // A blue screen, so that the picture stands apart from the black around it.
    for (Cell& c : *page) c = {' ', 7, 1};
    window->Present({DisplayMode::Text, page.get(), nullptr, false, 1, 1});
  }
  void Press(const char* keys) { test::RunTool({"xdotool", "key", keys}, xvfb.Display()); }
  // The window's keys until it is, or is not, full screen (at most two seconds): the keys
  // that reached the program on the way.
  int KeysUntilFullScreenIs(bool full) {
    int keys = 0;
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
      if (window->ReadKeyWithin(50ms)) ++keys;
      else if (SdlWindowProbe::FullScreen(*window) == full) break;
    }
    return keys;
  }
  void ExpectSize(int width, int height) {
    int w = 0, h = 0;
    SdlWindowProbe::Size(*window, w, h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }

  test::XvfbServer xvfb{1280, 1024};
  std::optional<SdlWindow> window;
  std::unique_ptr<TextPage> page = std::make_unique<TextPage>();
};

TEST_F(WindowOnAScreen, OpensAtTwiceThePicture) {
  ExpectSize(1280, 800);
  EXPECT_FALSE(SdlWindowProbe::FullScreen(*window));
  EXPECT_EQ(SdlWindowProbe::PixelAt(*window, 0, 0), kVgaPalette[1]);
  EXPECT_EQ(SdlWindowProbe::PixelAt(*window, 1279, 799), kVgaPalette[1]);
}

TEST_F(WindowOnAScreen, AltEnterTogglesFullScreenAndReachesNoFurther) {
  Press("alt+Return");
  EXPECT_EQ(KeysUntilFullScreenIs(true), 0);
  ASSERT_TRUE(SdlWindowProbe::FullScreen(*window));
  ExpectSize(1280, 1024);
  // Twice the picture, centred: 112 rows of black above and below.
  for (const int x : {0, 640, 1279}) {
    EXPECT_EQ(SdlWindowProbe::PixelAt(*window, x, 111), 0u) << x;
    EXPECT_EQ(SdlWindowProbe::PixelAt(*window, x, 112), kVgaPalette[1]) << x;
    EXPECT_EQ(SdlWindowProbe::PixelAt(*window, x, 911), kVgaPalette[1]) << x;
    EXPECT_EQ(SdlWindowProbe::PixelAt(*window, x, 912), 0u) << x;
  }

  Press("alt+Return");
  EXPECT_EQ(KeysUntilFullScreenIs(false), 0);
  ASSERT_FALSE(SdlWindowProbe::FullScreen(*window));
  ExpectSize(1280, 800);
  EXPECT_EQ(SdlWindowProbe::PixelAt(*window, 0, 0), kVgaPalette[1]);

  // Enter alone is the program's.
  Press("Return");
  std::optional<TermKey> key;
  for (int i = 0; i < 40 && !key; ++i) key = window->ReadKeyWithin(50ms);
  EXPECT_EQ(key, CharKey(13));
}

}  // namespace
}  // namespace vand
