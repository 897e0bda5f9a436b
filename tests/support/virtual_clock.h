#pragma once
// A clock that moves only when the program sleeps: tones, polls, the screen saver and
// the closing drawing run instantly and the same way every time. The tests and the
// fuzz targets share it.

#include <chrono>

#include "platform/clock.h"

namespace vand::test {

class VirtualClock final : public Clock {
 public:
  Duration Now() override { return now; }
  void Sleep(Duration d) override {
    if (d.count() > 0) now += d;
  }
  double SecondsSinceMidnight() override { return timeOfDay + std::chrono::duration<double>(now).count(); }
  Duration now{0};
  double timeOfDay = 12 * 3600.0;
};

}  // namespace vand::test
