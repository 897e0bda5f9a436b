#pragma once
// The one stop flag of the program: a stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) is noted here
// by whichever screen receives it, the terminal or the window, and every wait (a key, a
// file, lp) looks at it through PendingStopSignal() in platform/terminal.h.

namespace vand::stop_signal {

// Notes the signal; safe in a signal handler. Returns the one noted before, 0 if none,
// so that a handler can tell a second request to stop from the first.
int Note(int sig);
// Forgets a stop, for a screen that is opened anew.
void Clear();

}  // namespace vand::stop_signal
