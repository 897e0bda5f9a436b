#pragma once
// The screen saver: a black screen with 50 coloured stars that move one at a time to
// random places until a key is pressed. F3 opens the calculator over the star field.

#include "ui/program_state.h"

namespace vand {

// Returns at the first key other than F3, leaving the star field on the screen; the
// caller restores its page. F3 keeps its bare marker afterwards.
void RunScreenSaver(ProgramState& m);

}  // namespace vand
