#include "platform/windows/console_control.h"

#include <atomic>
#include <csignal>

#include "platform/shared/stop_signal.h"

namespace vand::win {

namespace {

std::atomic<HANDLE> gWake{nullptr};
std::atomic<HANDLE> gDone{nullptr};

constexpr int kSigHup = 1;  // the console went away, as a hang-up does on a terminal

BOOL WINAPI OnConsoleEvent(DWORD type) {
  const int sig = StopSignalOf(type);
  if (sig == 0) return FALSE;
  stop_signal::Note(sig);
  if (HANDLE wake = gWake.load()) SetEvent(wake);
  // Closing, log-off and shut-down end the process when the handler returns.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
    if (HANDLE done = gDone.load()) WaitForSingleObject(done, 4000);
  return TRUE;
}

}  // namespace

int StopSignalOf(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT: case CTRL_BREAK_EVENT: return SIGINT;
    case CTRL_CLOSE_EVENT: return kSigHup;
    case CTRL_LOGOFF_EVENT: case CTRL_SHUTDOWN_EVENT: return SIGTERM;
    default: return 0;
  }
}

void InstallStopHandler(HANDLE wakeEvent) {
  gWake.store(wakeEvent);
  gDone.store(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  stop_signal::Clear();
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RemoveStopHandler() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  gWake.store(nullptr);
}

void StopHandled() {
  if (HANDLE done = gDone.load()) SetEvent(done);
}

}  // namespace vand::win
