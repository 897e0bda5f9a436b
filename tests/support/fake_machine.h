#pragma once
// The machine a unit test draws into and scripts: a fresh ProgramState over the scripted (or
// the recording) terminal and the virtual clock.

#include "support/fakes.h"
#include "support/recording_terminal.h"
#include "support/virtual_clock.h"
#include "ui/program_state.h"

namespace vand::test {

template <typename TerminalType>
struct MachineOver {
  TerminalType term;
  VirtualClock clock;
  ProgramState m{term, clock};
};

using FakeMachine = MachineOver<FakeTerminal>;
using RecordingMachine = MachineOver<RecordingTerminal>;

}  // namespace vand::test
