#pragma once
// The machine the program is built for, as the program names it to its user. Each
// machine's build defines these.

#include <string_view>

namespace vand {

// As the title's release line names it after "Версия 2.0 ": CP866, at most 21
// characters, so that the line keeps its width on every machine.
std::string_view ReleaseMachine();

// What --help says of the machine, each text an English message (MessageText) ending in a
// line end: the screen options of its usage line, the lines of its own options (none
// where it has none), and where it finds its data and puts what is saved.
struct MachineHelp {
  bool offersWindow;  // --window: a window of its own beside the machine's screen
  const char* screenOptions;
  const char* optionLines;
  const char* filesParagraph;
};
const MachineHelp& HelpOfMachine();

}  // namespace vand
