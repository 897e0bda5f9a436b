#include "platform/release_machine.h"

#include "text/cp866.h"

namespace vand {

std::string_view ReleaseMachine() { return "для консолей Windows."_cp; }

}  // namespace vand
