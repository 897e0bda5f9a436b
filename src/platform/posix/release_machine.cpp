// The Linux program: the terminal and the window alike.
#include "platform/release_machine.h"

#include "text/cp866.h"

namespace vand {

std::string_view ReleaseMachine() { return "для терминалов Linux."_cp; }

}  // namespace vand
