#pragma once
// The signals of a terminal program and the wake pipe through which they end a wait:
// stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are noted for the next wait to act on; a resize
// and a resume after Ctrl+Z are noted so that the screen is sent again; fatal signals
// give the terminal back before the default action. Handlers write to the terminal only
// through a non-blocking descriptor, so a stopped terminal never holds one up.

#include <termios.h>

#include <string_view>

namespace vand::terminal_signals {

// Installs the handlers (before the terminal library, which then leaves them alone).
void Install();
// Puts back the handlers found at Install.
void Uninstall();

// The read end of the wake pipe: readable after any signal noted here.
int WakeFd();
void DrainWake();

// True once after a resize or a resume (Ctrl+Z, then fg).
bool TakeResize();
bool TakeResume();

// From now on a handler that leaves or suspends the program gives the terminal back with
// `leave` and the modes `saved`, and a resume takes it again with `enter` and `program`.
// ttyFd is a non-blocking descriptor of the terminal.
void Arm(int ttyFd, std::string_view leave, std::string_view enter, const termios& saved, const termios& program);
// The terminal has been given back: no handler touches it any more.
void Disarm();

// Writes to the terminal without ever blocking for long: what cannot be written within
// about `patienceMs` milliseconds is dropped. For the way out, where nothing may hang.
void WriteBestEffort(int fd, std::string_view bytes, int patienceMs);

// Ends the program (or stops it, for Ctrl+Z) as the signal would have without a handler
// of the program's: the default action put back and the signal raised. Safe in a handler.
void TakeDefaultAction(int sig);

}  // namespace vand::terminal_signals
