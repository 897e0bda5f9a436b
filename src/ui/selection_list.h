#pragma once
// The selection list: the framed window of a few one-line items from which the user
// picks one with the cursor keys. The step that shows the list sets up m.list, draws the
// frame and handles every one-character key itself; the list sees only extended keys.

#include <string_view>

#include "ui/accessory_handler.h"
#include "ui/keys.h"
#include "ui/program_state.h"
#include "ui/screen_kit.h"

namespace vand {

// The list's frame around m.list's window, in the frame colour on the window background.
void DrawListFrame(ProgramState& m);

// Redraws the visible items of m.list with the highlight bar on the selected one; the
// frame lines are not touched.
void DrawListItems(ProgramState& m);

// Where a list stands after a key, and whether the key was refused with a beep.
struct ListMove {
  int selected = 0;
  int firstShown = 0;
  bool beep = false;
};

// The move of an extended key (Up, Down, Home, End, PgUp, PgDn) in the list: the new
// selection and first shown item; any other key beeps and changes nothing.
ListMove MoveListSelection(const ListViewState& list, Key key);

// Sets the list's window from its rectangle and its number of items; the items, the
// selection and the first shown item are left to the step.
void SetListWindow(ListViewState& list, const Rect& window, int itemCount);

// The keys a dialogue's list step takes: Enter chooses, Esc leaves, F10 goes one step back.
inline constexpr char kListStepKeys[] = {kEnterChar, kEscChar, kF10Marker, '\0'};

// The loop of a list step: draws the items and waits for a key; extended keys move the
// highlight, the markers of F1, F2 and F3 open the step's accessories, and every other
// one-character key beeps unless the step uses it (one of stepKeys), which is returned.
char RunListLoop(ProgramState& m, HelpTopic topic, const AccessoryKeyHandler& accessoryKey, std::string_view stepKeys);

}  // namespace vand
