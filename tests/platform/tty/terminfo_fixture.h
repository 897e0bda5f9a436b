#pragma once
// The capabilities of a terminal type from the system's terminfo database.

#include <string>

#include "platform/tty/screen_writer.h"

namespace vand::test {

TermCaps CapsOf(const std::string& name);

}  // namespace vand::test
