// The local time of day on a Windows machine.
#include <windows.h>

#include "platform/clock.h"

namespace vand {

double SystemClock::SecondsSinceMidnight() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
}

}  // namespace vand
