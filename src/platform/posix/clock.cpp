/*
 * Reads the wall clock in local time, so the result can jump when the clock is changed.
 */
#include "platform/clock.h"

#include <ctime>

namespace vand {

double SystemClock::SecondsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

}  // namespace vand
