// The program on a web page.
#include "platform/release_machine.h"

#include "text/cp866.h"

namespace vand {

std::string_view ReleaseMachine() { return "для браузера."_cp; }

}  // namespace vand
