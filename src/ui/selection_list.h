#pragma once
// The selection list: the framed window of a few one-line items from which the user
// picks one with the cursor keys. The step that shows the list sets up m.list, draws the
// frame and handles every one-character key itself; the list sees only extended keys.

#include "ui/machine.h"

namespace vand {

// Redraws the visible items of m.list with the highlight bar on the selected one; the
// frame lines are not touched.
void DrawListItems(Machine& m);

// Applies the extended key in m.lastKey (Up, Down, Home, End, PgUp, PgDn) to the
// selection and the first shown item; any other key beeps and changes nothing.
void MoveListSelection(Machine& m);

}  // namespace vand
