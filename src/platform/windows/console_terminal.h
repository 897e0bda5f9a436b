#pragma once
// The Windows console as the program's Terminal: a screen buffer of its own, 80 x 25 (the
// console's old screen, scrollback and all, shown again untouched at the end), cells through
// WriteConsoleOutputW, keys through ReadConsoleInputW, the timed waits in
// WaitForMultipleObjects, the bell as the console's BEL, tones by Beep.

#include <memory>
#include <stdexcept>

#include "platform/terminal.h"

namespace vand {

// No console to show the program in: the output goes to a file or a pipe.
// Its reason is told in English only.
struct ConsoleUnavailable : ScreenUnavailable {
  explicit ConsoleUnavailable(const std::string& english) : ScreenUnavailable(english) {}
};

class ConsoleTerminal final : public Terminal {
 public:
  ConsoleTerminal();  // throws ConsoleUnavailable
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  void Present(const DisplayState& display) override;
  std::optional<TermKey> ReadKey(bool wait) override;
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override;
  void Bell() override;
  void Tone(int hertz, int ticks, bool startsRun) override;

  // Gives the console back now (its old screen and window, modes, code pages); safe to call twice.
  void Restore();

 private:
  struct State;
  std::optional<TermKey> NextKey(unsigned long timeoutMs);
  void Draw(bool everything);
  std::unique_ptr<State> s_;
};

}  // namespace vand
