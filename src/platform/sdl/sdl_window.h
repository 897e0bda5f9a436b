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
