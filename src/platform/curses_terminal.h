#pragma once
// The real terminal: ncursesw in the alternate screen. Shows the 80 x 25 screen centred
// (or a notice while the terminal is too small), maps DOS colours onto what the terminal
// offers, turns keys into CP866 characters and DOS scan codes, and gives the terminal
// back on every way out.

#include <memory>
#include <stdexcept>

#include "platform/terminal.h"

namespace vand {

// The terminal cannot be used (no terminal, an unknown TERM, no UTF-8 locale).
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(const DisplayState& display) override;
  std::optional<TermKey> ReadKey(bool wait) override;
  void Bell() override;
  void Tone(int hertz, int ticks, bool startsRun) override;

  // Gives the terminal back now (normal screen, cursor, modes); safe to call twice.
  void Restore();

  // Re-raises a stop signal with its default action once the terminal is back.
  static void RaiseDefault(int sig);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace vand
