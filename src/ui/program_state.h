#pragma once
// The program's shared state: the console with its pages, the colour scheme, the list
// window's state and where the program is. One object, passed by
// reference; every test builds a fresh one.

#include <array>
#include <string>

#include "errors/run_time_error.h"
#include "platform/data_lookup.h"
#include "ui/console.h"

namespace vand {

struct ColourScheme {
  DosColour windowBackground = DosColour::LightGrey;
  DosColour frameColour = DosColour::Magenta;
  DosColour itemColour = DosColour::Blue;
  DosColour keyBarFill = DosColour::Cyan;
};

inline constexpr int kMaxListItems = 14;

// The window of the selection lists.
struct ListViewState {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  int itemCount = 0;
  int firstShown = 0;
  int selected = 0;
  std::array<std::string, kMaxListItems + 1> items{};  // entries 1..14
};

struct ProgramState {
  ProgramState(Terminal& terminal, Clock& clock) : console(terminal, clock) {}
  Console console;
  ColourScheme colours;
  ListViewState list;
  ErrorLineTracker errorLine;
  DataFiles dataFiles;  // where the norms and the help are looked for
};

}  // namespace vand
