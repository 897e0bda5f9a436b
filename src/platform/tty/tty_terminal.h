#pragma once
// The real terminal: shows the 80 x 25 screen centred (or a notice while the terminal is
// too small) through the screen writer, reads the keys as the terminal sends them, and
// gives the terminal back on every way out.

#include <memory>

#include "platform/terminal.h"
#include "platform/tty/terminal_setup.h"

namespace vand {

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal();
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void Present(const DisplayState& display) override;
  std::optional<TermKey> ReadKey(bool wait) override;
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override;
  bool KeyWaiting() override;
  bool SlowLine() const override;
  void Bell() override;
  void Tone(int hertz, int ticks, bool startsRun) override;

  // Gives the terminal back now (normal screen, cursor, modes); safe to call twice.
  void Restore();

 private:
  struct State;
  // Sends what brings the terminal to `display`.
  void Show(const DisplayState& display);
  // The next key, waiting until `deadline` (steady clock); none means no wait at all,
  // the maximum waits for ever.
  std::optional<TermKey> NextKey(std::chrono::steady_clock::time_point deadline);
  std::unique_ptr<State> s_;
};

}  // namespace vand
