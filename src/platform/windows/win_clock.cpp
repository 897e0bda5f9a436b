// The clock of a Windows machine: the steady clock, real sleeps, the local time of day.
#include <windows.h>

#include <thread>

#include "platform/clock.h"

namespace vand {

Clock::Duration SystemClock::Now() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::Sleep(Duration d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

double SystemClock::SecondsSinceMidnight() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
}

}  // namespace vand
