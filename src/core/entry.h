#pragma once
// The one way into the program for every machine: the arguments read, the answers of
// --help, --version and --dose, or a session on the machine's screen, and its ways out.
// Each machine's entry point keeps only what is its own: turning its arguments into
// UTF-8, the way its messages reach a person, and what its screen needs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/terminal.h"

namespace vand {

struct Machine {
  Clock& clock;
  Printer& printer;
  // Writes a text for a person whole (UTF-8, or what ForPerson made of it), on the normal
  // output or the error stream; false, with errno telling why, when it did not go out whole.
  // SetUpMessages has been called before.
  std::function<bool(std::string_view)> writeOut, writeErr;
  // The screen to run on: the window when it is asked for and can be had, else the
  // machine's own. Throws ScreenUnavailable when there is none.
  std::function<std::unique_ptr<Terminal>(bool windowAsked)> openScreen;
  // Tells that no screen could be opened; returns the exit status. Where the machine gives
  // none, the reason goes to the error stream and the status is a failure's.
  std::function<int(const ScreenUnavailable&)> cannotStart = {};
};

struct ProgramExit {
  int status = 0;
  int stopSignal = 0;  // the stop signal that ended the session, 0 for none
};

// Runs the program for the arguments after its name, in UTF-8.
ProgramExit RunCommandLine(const std::vector<std::string_view>& arguments, const Machine& machine);

}  // namespace vand
