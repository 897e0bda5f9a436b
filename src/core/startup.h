#pragma once
// The program's entry and its spine: start-up, the restart point and the ways out.

#include <string>

#include "core/session.h"

namespace vand {

struct ProgramEnd {
  std::string farewell;  // UTF-8 text for the normal screen once the terminal is back
};

// Start-up: loads the norms table, then runs from the title screen until the user
// leaves; an explained failure starts over from the title screen.
ProgramEnd RunProgram(Session& s);

}  // namespace vand
