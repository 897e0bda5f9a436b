// The print's wait on Windows: the spooling runs beside the wait, which may give it up
// (Esc, the minute's bound) or throw (a stop), and a job given up leaves the spooler's
// queue. The spooling here stands in for a driver that keeps the spooler's calls.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/windows/spooler_printer.h"

namespace vand::test {
namespace {

using std::chrono::milliseconds;

std::atomic<bool> jobMade{false};

// A spooling that has its job and then never ends until it is given up.
PrintOutcome Stuck(SpoolState& state) {
  state.jobId = 7;
  jobMade = true;
  while (!state.abandoned) std::this_thread::sleep_for(milliseconds(1));
  return PrintOutcome::Failed;
}

TEST(SpoolerWait, AJobThatNeverEndsIsGivenUpByTheWaitAndCancelledInTheQueue) {
  int asked = 0;
  unsigned long cancelledJob = 0;
  jobMade = false;
  const PrintWait wait = [&](milliseconds d) {
    std::this_thread::sleep_for(d);
    return !jobMade || ++asked < 3;
  };
  EXPECT_EQ(SpoolBesideTheWait(Stuck, wait, [&](SpoolState& s) { cancelledJob = s.jobId; }), PrintOutcome::GivenUp);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(cancelledJob, 7u);
}

TEST(SpoolerWait, AStopDuringTheWaitCancelsTheJobAndGoesOn) {
  bool cancelled = false;
  const PrintWait wait = [](milliseconds) -> bool { throw std::runtime_error("stop"); };
  EXPECT_THROW(SpoolBesideTheWait(Stuck, wait, [&](SpoolState&) { cancelled = true; }), std::runtime_error);
  EXPECT_TRUE(cancelled);
}

TEST(SpoolerWait, AJobThatEndsGivesItsOutcomeAndIsLeftInTheQueue) {
  for (const PrintOutcome outcome : {PrintOutcome::Printed, PrintOutcome::Failed, PrintOutcome::NotStarted}) {
    bool cancelled = false;
    int asked = 0;
    const auto spool = [outcome](SpoolState&) {
      std::this_thread::sleep_for(milliseconds(30));
      return outcome;
    };
    const PrintWait wait = [&](milliseconds d) {
      ++asked;
      std::this_thread::sleep_for(d);
      return true;
    };
    EXPECT_EQ(SpoolBesideTheWait(spool, wait, [&](SpoolState&) { cancelled = true; }), outcome);
    EXPECT_GT(asked, 0);  // the keys were read while the spooler worked
    EXPECT_FALSE(cancelled);
    // Without a wait the spooling is simply awaited.
    EXPECT_EQ(SpoolBesideTheWait(spool, {}, [&](SpoolState&) { cancelled = true; }), outcome);
    EXPECT_FALSE(cancelled);
  }
}

TEST(SpoolerWait, NoDefaultPrinterIsNotStartedWithoutAskingTheWait) {
  // Wine's prefix of the tests has no printer.
  int asked = 0;
  SpoolerPrinter printer(PrintMode::Text);
  const PrintOutcome outcome = printer.Print("t", "sheet\r\n", [&](milliseconds) { return ++asked > 0; });
  if (outcome != PrintOutcome::NotStarted) GTEST_SKIP() << "this machine has a default printer";
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace vand::test
