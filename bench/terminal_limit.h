#pragma once
// The fewest bytes found that turn one screen of an xterm-like terminal into another, as
// a floor for what a program sends: see terminal_limit.cpp for how it is counted.

#include <cstddef>
#include <string>
#include <vector>

#include "support/pty_session.h"

namespace vand::bench {

// One screen as the terminal holds it, read back through libvterm.
struct Snapshot {
  int rows = 0;
  int cols = 0;
  std::vector<test::ScreenCell> cells;  // row by row
  test::Position cursor{1, 1};
  bool cursorVisible = true;
  bool cursorRests = false;  // a hidden cursor must end at `cursor` as well (a list's selected item)
  bool altScreen = false;
  test::ScreenCell pen;   // the colours the terminal would write the next character in
  bool unknown = false;   // the program cannot know what is on it (after a resize)
  bool leftByProgram = false;  // drawn by the program, which chose where it left cursor and colour
};

struct LimitPlan {
  std::string bytes;  // its length is the limit
  Snapshot start;     // the screen before, with the cursor and colour the bytes start from
};

Snapshot TakeSnapshot(const test::PtySession& pty);
// The terminal as a program finds it at its start: blank, default colours, cursor home.
Snapshot BlankTerminal(int rows, int cols);
// Screen contents alike as the user sees them (the cursor and the pen aside).
bool SameCells(const Snapshot& a, const Snapshot& b);
bool ScreenShows(const test::PtySession& pty, const Snapshot& expected);

// The shortest sequence found that turns `before` into `after`.
LimitPlan LimitSequence(const Snapshot& before, const Snapshot& after);
// Plays the plan's bytes on a terminal emulator holding its start and tells whether it
// then shows `after` (and if not, where not): the proof that the limit can be reached.
bool CheckLimitSequence(const LimitPlan& plan, const Snapshot& after, std::string& why);

}  // namespace vand::bench
