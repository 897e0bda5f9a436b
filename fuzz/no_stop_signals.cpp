// The fuzzed part of the program runs without the terminal, which is what receives the
// stop signals: no stop is ever pending here.
#include "platform/terminal.h"

namespace vand {

int PendingStopSignal() { return 0; }

}  // namespace vand
