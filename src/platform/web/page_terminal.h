#pragma once
// The program's screen on a web page: the window's picture on a canvas of 640 x 400
// pixels, keys from the page's events, the speaker through the page's audio. The waits
// give the page back to the browser until a key comes or the time is up.

#include <memory>
#include <optional>

#include "platform/terminal.h"

namespace vand {

class PageTerminal final : public Terminal {
 public:
  // Throws ScreenUnavailable where the program runs without a page (under node).
  PageTerminal();
  ~PageTerminal() override;
  void Present(const DisplayState& display) override;
  std::optional<TermKey> ReadKey(bool wait) override;
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override;
  bool KeyWaiting() override;
  void Bell() override;
  void Tone(int hertz, int ticks, bool startsRun) override;

  struct State;

 private:
  std::optional<TermKey> NextKey(double timeoutMs);
  std::unique_ptr<State> s_;
};

}  // namespace vand
