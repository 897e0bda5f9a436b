#pragma once
// The machine the program is built for, as the title's release line names it after
// "Версия 2.0 ": CP866, at most 21 characters, so that the line keeps its width on every
// machine. Each machine's build defines it.

#include <string_view>

namespace vand {

std::string_view ReleaseMachine();

}  // namespace vand
