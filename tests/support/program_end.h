#pragma once
// "The program ends and gives the terminal back": the exit the test expects, then the
// normal screen and a visible cursor, as every way out must leave the terminal.

#include <gtest/gtest.h>

#include <chrono>

#include "support/pty_session.h"

namespace vand::test {

// How the program is expected to end: exit(code), or killed by a signal.
struct Exit {
  bool bySignal = false;
  int value = 0;
  static Exit Code(int code) { return {false, code}; }
  static Exit Signal(int sig) { return {true, sig}; }
};

inline ::testing::AssertionResult EndsAndGivesTerminalBack(PtySession& pty, Exit expected,
                                                           std::chrono::milliseconds timeout) {
  const auto status = pty.WaitExit(timeout);
  if (!status) return ::testing::AssertionFailure() << "still running after " << timeout.count() << " ms";
  if (expected.bySignal && (status->exited || status->signal != expected.value))
    return ::testing::AssertionFailure() << "expected the end by signal " << expected.value << ", got "
                                         << (status->exited ? "exit " : "signal ")
                                         << (status->exited ? status->code : status->signal);
  if (!expected.bySignal && (!status->exited || status->code != expected.value))
    return ::testing::AssertionFailure() << "expected exit " << expected.value << ", got "
                                         << (status->exited ? "exit " : "signal ")
                                         << (status->exited ? status->code : status->signal);
  if (pty.AltScreen()) return ::testing::AssertionFailure() << "the alternate screen is still on";
  if (!pty.CursorVisible()) return ::testing::AssertionFailure() << "the cursor is still hidden";
  return ::testing::AssertionSuccess();
}

}  // namespace vand::test
