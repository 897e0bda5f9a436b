#pragma once
// A start from the desktop's menu that cannot show its window (no libSDL2, no display)
// still shows something: the program again in the desktop's terminal, or the reason as a
// desktop notification. Nothing here is needed where a terminal is at hand.

#include <string>

namespace vand {

// Runs this very program, in the working directory it has, in the desktop's terminal
// (x-terminal-emulator -e PROGRAM), marked as started again there. Returns only when that
// terminal cannot be started.
void StartInDesktopTerminal();

// True when this run is the program started again in the desktop's terminal. The mark is
// taken off the environment, so that nothing the program starts inherits it.
bool TakeRestartMark();

// The text as a notification of the desktop (notify-send); false where there is none or
// it failed. Waits a few seconds at most.
bool NotifyDesktop(const std::string& title, const std::string& text);

}  // namespace vand
