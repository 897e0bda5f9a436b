#pragma once
// Everything one run of the program holds: the program's state with its screen and keys, the
// norms table beside it (a restart keeps it), and the printer.

#include "calc/norms_table.h"
#include "platform/printer.h"
#include "ui/program_state.h"

namespace vand {

struct Session {
  Session(Terminal& terminal, Clock& clock, Printer& printer) : state(terminal, clock), printer(printer) {}
  ProgramState state;
  NormsTable norms;
  Printer& printer;
};

}  // namespace vand
