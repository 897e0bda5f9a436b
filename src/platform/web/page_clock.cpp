#include "platform/web/page_clock.h"

#include <emscripten.h>

namespace vand {

namespace {

// The time of day of the browser's own clock and zone.
double LocalSecondsSinceMidnight() {
  return EM_ASM_DOUBLE({
    const t = new Date();
    return t.getHours() * 3600 + t.getMinutes() * 60 + t.getSeconds() + t.getMilliseconds() / 1000;
  });
}

}  // namespace

Clock::Duration PageClock::Now() { return Duration(static_cast<long long>(emscripten_get_now() * 1000.0)); }

void PageClock::Sleep(Duration d) {
  if (d.count() > 0) emscripten_sleep(static_cast<unsigned>((d.count() + 999) / 1000));
}

double PageClock::SecondsSinceMidnight() { return LocalSecondsSinceMidnight(); }

double SystemClock::SecondsSinceMidnight() { return LocalSecondsSinceMidnight(); }

}  // namespace vand
