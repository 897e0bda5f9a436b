#pragma once
// The clock of a page: the steady time from performance.now, and sleeps that give the
// page back to the browser until they are over (the system clock's would hold the page
// in a busy loop).

#include "platform/clock.h"

namespace vand {

class PageClock final : public Clock {
 public:
  Duration Now() override;
  void Sleep(Duration d) override;
  double SecondsSinceMidnight() override;
};

}  // namespace vand
