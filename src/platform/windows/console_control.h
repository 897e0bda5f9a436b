#pragma once
// Ctrl+C, Ctrl+Break, closing the console window, log-off and shut-down: each is noted as
// a stop on the one stop flag, and the event that a key wait also waits on is set, so the
// program ends through its normal way out.

#include <windows.h>

namespace vand::win {

// The stop number a console event is noted with (the POSIX signal it stands for).
int StopSignalOf(DWORD ctrlType);

// Installs the handler; the event is set on each stop. Uninstalled by Remove.
void InstallStopHandler(HANDLE wakeEvent);
void RemoveStopHandler();

// After the closing of the console, Windows ends the process once the handler returns:
// the handler waits (a few seconds at most) until the program has given the console back.
void StopHandled();

}  // namespace vand::win
