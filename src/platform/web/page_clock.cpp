// The clock of a page: the steady time from performance.now, sleeps that give the page
// back to the browser until they are over, the time of day from the browser's own.
#include <emscripten.h>

#include "platform/clock.h"

namespace vand {

Clock::Duration SystemClock::Now() { return Duration(static_cast<long long>(emscripten_get_now() * 1000.0)); }

void SystemClock::Sleep(Duration d) {
  if (d.count() > 0) emscripten_sleep(static_cast<unsigned>((d.count() + 999) / 1000));
}

double SystemClock::SecondsSinceMidnight() {
  return EM_ASM_DOUBLE({
    const t = new Date();
    return t.getHours() * 3600 + t.getMinutes() * 60 + t.getSeconds() + t.getMilliseconds() / 1000;
  });
}

}  // namespace vand
