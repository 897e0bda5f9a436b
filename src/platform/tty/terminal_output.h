#pragma once
// One update sent to the terminal in one piece.

#include <string_view>

namespace vand {

// Writes all of `bytes` to fd: a write cut short or interrupted by a signal goes on
// where it stopped, a full terminal (EAGAIN) is waited for. A stop signal ends it
// (StopRequested with the signal), and so does a terminal that went away
// (StopRequested(0)).
void WriteUpdate(int fd, std::string_view bytes);

}  // namespace vand
