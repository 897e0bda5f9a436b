#pragma once
// Everything one run of the program holds: the machine with its screen and keys, and the
// norms table beside it, which a restart keeps.

#include "calc/norms_table.h"
#include "ui/machine.h"

namespace vand {

struct Session {
  Session(Terminal& terminal, Clock& clock) : machine(terminal, clock) {}
  Machine machine;
  NormsTable norms;
};

}  // namespace vand
