#pragma once
// "The program ends and gives the terminal back": the exit the test expects, then the
// normal screen and a visible cursor, as every way out must leave the terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/processes.h"
#include "support/pty_session.h"

namespace vand::test {

// How the program is expected to end: exit(code), or killed by a signal.
struct Exit {
  bool bySignal = false;
  int value = 0;
  static Exit Code(int code) { return {false, code}; }
  static Exit Signal(int sig) { return {true, sig}; }
};

// The end a wait found (nullopt: none in time) is the one expected.
inline ::testing::AssertionResult EndsAs(const std::optional<ExitStatus>& status, Exit expected) {
  if (!status) return ::testing::AssertionFailure() << "still running";
  const auto got = [&] {
    return std::string(status->exited ? "exit " : "signal ") +
           std::to_string(status->exited ? status->code : status->signal);
  };
  if (expected.bySignal && (status->exited || status->signal != expected.value))
    return ::testing::AssertionFailure() << "expected the end by signal " << expected.value << ", got " << got();
  if (!expected.bySignal && (!status->exited || status->code != expected.value))
    return ::testing::AssertionFailure() << "expected exit " << expected.value << ", got " << got();
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult EndsAndGivesTerminalBack(PtySession& pty, Exit expected,
                                                           std::chrono::milliseconds timeout) {
  const auto status = pty.WaitExit(timeout);
  if (!status) return ::testing::AssertionFailure() << "still running after " << timeout.count() << " ms";
  if (auto ended = EndsAs(status, expected); !ended) return ended;
  if (pty.AltScreen()) return ::testing::AssertionFailure() << "the alternate screen is still on";
  if (!pty.CursorVisible()) return ::testing::AssertionFailure() << "the cursor is still hidden";
  return ::testing::AssertionSuccess();
}

// The way out of the age or the ion list: Esc brings the closing drawing, and a key after
// it ends the program, which gives the terminal back.
inline ::testing::AssertionResult EndsThroughTheClosingDrawing(PtySession& pty, std::chrono::milliseconds timeout) {
  using namespace std::chrono_literals;
  pty.Send("\x1b");
  if (!pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("⢸") != std::string::npos; }, timeout))
    return ::testing::AssertionFailure() << "no closing drawing:\n" << pty.ScreenText();
  pty.WaitForQuiet(300ms);  // the drawing whole, the program waiting for its key
  if (!pty.IsRunning()) return ::testing::AssertionFailure() << "ended before the key";
  pty.Send("q");
  return EndsAndGivesTerminalBack(pty, Exit::Code(0), timeout);
}

}  // namespace vand::test
