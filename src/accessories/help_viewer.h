#pragma once
// The help viewer: one topic of the help file "valthelp.dat" in a framed window of 15
// text rows that scrolls line by line or page by page.
//
// The help file is fixed-length records with no header: record r (from 1) begins at
// byte (r - 1) * 71 and holds one line of 69 CP866 characters, padded with blanks, and
// CR LF. A topic is a range of records, the same range every time it is shown.

#include "ui/accessory_handler.h"
#include "ui/machine.h"

namespace vand {

inline constexpr int kHelpRecordSize = 71;
inline constexpr int kHelpLineLength = 69;
inline constexpr int kHelpTextRows = 15;

// Shows the topic from its first line until Esc or F10, with the screen saver on F2
// and the calculator on F3. Leaves the window on the screen, F2, F3 and F10 with their
// bare markers (F1 keeps its string), and the list state set to the help window (top 5,
// left 4, width 73, height 17, itemCount the topic's lines, firstShown where the user
// left it, selected 0; items untouched).
void ShowHelp(Machine& m, const HelpTopic& topic);

}  // namespace vand
