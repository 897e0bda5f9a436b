#pragma once
// Time: real sleeps in the program, a virtual clock in tests.

#include <chrono>

namespace vand {

class Clock {
 public:
  using Duration = std::chrono::microseconds;
  virtual ~Clock() = default;
  virtual Duration Now() = 0;  // monotonic
  virtual void Sleep(Duration d) = 0;
  virtual double SecondsSinceMidnight() = 0;  // local time of day
};

class SystemClock final : public Clock {
 public:
  Duration Now() override;
  void Sleep(Duration d) override;
  double SecondsSinceMidnight() override;
};

}  // namespace vand
