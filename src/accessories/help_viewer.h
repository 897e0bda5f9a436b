#pragma once
// The help viewer: one topic of the help file "valthelp.dat" in a framed window of 15
// text rows that scrolls line by line or page by page.
//
// The help file is fixed-length records with no header: record r (from 1) begins at
// byte (r - 1) * 71 and holds one line of 69 CP866 characters, padded with blanks, and
// CR LF. A topic is a range of records, the same range every time it is shown.

#include "ui/accessory_handler.h"
#include "ui/program_state.h"

namespace vand {

inline constexpr int kHelpLineLength = 69;
// The fuzz target checks the window and the records it reads against these too.
inline constexpr int kHelpRecordSize = 71;
inline constexpr int kHelpTextRows = 15;

// The help window's own state: how many lines the topic has and the first one shown.
struct HelpWindowState {
  int lineCount = 0;
  int firstShown = 0;
};

// Where the help window stands after a key, and whether the key was refused with a beep.
struct HelpScroll {
  int firstShown = 0;
  bool beep = false;
};

// The scroll of an extended key (Up, Down, Home, End, PgUp, PgDn) by a line, a window of
// 15 lines or to an end; the last line never rises above the window's last row. Any other
// key beeps and changes nothing.
HelpScroll ScrollHelp(const HelpWindowState& window, Key key);

// Shows the topic from its first line until Esc or F10, with the screen saver on F2
// and the calculator on F3. Leaves the window on the screen and F2, F3 and F10 with
// their bare markers (F1 keeps its string); the lists' state is not touched.
// Gives back the window as it stood when it was closed.
HelpWindowState ShowHelp(ProgramState& m, const HelpTopic& topic);

}  // namespace vand
