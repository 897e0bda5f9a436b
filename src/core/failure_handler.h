#pragma once
// The global failure handler: explains a failure of the table in the alert box and lets
// the program start over, or writes the crash report and ends it.

#include <optional>
#include <string>

#include "errors/run_time_error.h"
#include "ui/program_state.h"

namespace vand {

// nullopt: start over at the title screen. A text: the program ends, and the text is
// shown on the normal screen once the terminal is back. A failure of the handler's own
// work ends the program with a short farewell; StopRequested passes through.
std::optional<std::string> HandleRunTimeError(ProgramState& m, const RunTimeError& failure);

}  // namespace vand
