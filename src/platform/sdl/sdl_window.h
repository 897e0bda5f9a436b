#pragma once
// The program in a window of its own (SDL2): the 80 x 25 screen in the packaged code page
// 866 font and the VGA palette, the graphics screen as real pixels, the keys without a
// terminal in between, and the tones as a square wave. SDL is loaded only here.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/sdl/sdl_library.h"
#include "platform/terminal.h"

namespace vand {

// The frame a window manager draws around a window, in pixels.
struct WindowFrame {
  int left = 0, right = 0, top = 0, bottom = 0;
};
// Before the window manager tells it: a title bar and a lower edge, no sides to speak of.
inline constexpr WindowFrame kUntoldFrame{0, 0, 40, 8};

// The whole multiple of the picture the window opens at: the largest whose window, with its
// frame, fits the usable part of the screen; at least 1.
int OpeningScale(int usableWidth, int usableHeight, const WindowFrame& frame);

class SdlWindow final : public Terminal {
 public:
  // Opens the window; throws WindowUnavailable when there is no libSDL2 or no display.
  SdlWindow();
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void Present(const DisplayState& display) override;
  std::optional<TermKey> ReadKey(bool wait) override;
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override;
  void Bell() override;
  void Tone(int hertz, int ticks, bool startsRun) override;

  static constexpr int kAudioRate = 22050;

 private:
  friend struct SdlWindowProbe;
  std::optional<TermKey> NextKey(std::optional<std::chrono::steady_clock::time_point> deadline);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace vand
