#pragma once
// F1, F2 and F3 in the steps of the dialogue and of the output.

#include "ui/accessory_handler.h"
#include "ui/program_state.h"

namespace vand {

// Opens the help on the step's topic, the screen saver or the calculator over the step,
// and returns with the step's screen back exactly as it was; a list's state is its own
// and nothing of the accessories touches it.
void HandleAccessoryKey(ProgramState& m, char marker, HelpTopic topic);

}  // namespace vand
