// The system clock's steady time and sleeps, the same on every machine; the time of day
// is each machine's own.
#include "platform/clock.h"

#include <thread>

namespace vand {

Clock::Duration SystemClock::Now() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::Sleep(Duration d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

}  // namespace vand
