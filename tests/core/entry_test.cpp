// The one way into the program, on a machine of the test's own: what is answered without
// a screen, and how a session that cannot run ends.

#include "core/entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "support/fakes.h"
#include "support/virtual_clock.h"

namespace vand {
namespace {

struct EntryTest : ::testing::Test {
  ProgramExit Run(const std::vector<std::string_view>& arguments) {
    Machine machine{
        .clock = clock,
        .printer = printer,
        .writeOut =
            [this](std::string_view text) {
              if (fullDisk) return errno = ENOSPC, false;
              return out += text, true;
            },
        .writeErr = [this](std::string_view text) { return err += text, true; },
        .openScreen =
            [this](bool windowAsked) -> std::unique_ptr<Terminal> {
              screensAsked.push_back(windowAsked);
              screenFails();
              return nullptr;
            },
    };
    if (machineTells)
      machine.cannotStart = [this](const ScreenUnavailable& failure) {
        cannotStart.push_back(failure.what());
        return 7;
      };
    return RunCommandLine(arguments, machine);
  }
  test::VirtualClock clock;
  test::FakePrinter printer;
  bool fullDisk = false;
  bool machineTells = true;  // the machine has a way of its own to tell that it has no screen
  std::function<void()> screenFails;
  std::string out, err;
  std::vector<bool> screensAsked;
  std::vector<std::string> cannotStart;
};

TEST_F(EntryTest, AnswersWithoutAScreen) {
  EXPECT_EQ(Run({"--version"}).status, 0);
  EXPECT_EQ(out, VersionText());
  EXPECT_EQ(Run({"--bogus"}).status, kUsageStatus);
  EXPECT_EQ(err, UsageLine(ParseArguments({"--bogus"})));
  out.clear(), err.clear();
  fullDisk = true;
  EXPECT_EQ(Run({"--help"}).status, kOutputStatus);
  EXPECT_EQ(err, OutputFailureLine(std::strerror(ENOSPC)));
  EXPECT_TRUE(screensAsked.empty());
}

TEST_F(EntryTest, ASessionThatCannotRunEndsWithItsReason) {
  struct Case {
    const char* what;
    std::vector<std::string_view> arguments;
    std::function<void()> fails;
    int status, stopSignal;
    const char* err;
  };
  const Case cases[] = {
      {"no screen", {"--window"}, [] { throw ScreenUnavailable("no display ({1})", ":0"); }, 7, 0, ""},
      {"a stop", {}, [] { throw StopRequested(15); }, kFailureStatus, 15, ""},
      {"the terminal lost", {}, [] { throw StopRequested(0); }, kFailureStatus, 0, ""},
      {"a failure", {}, [] { throw std::runtime_error("boom"); }, kFailureStatus, 0,
       "vandorisema: stopped by an unexpected failure: boom\n"},
  };
  for (const Case& c : cases) {
    err.clear(), screensAsked.clear(), cannotStart.clear();
    screenFails = c.fails;
    const ProgramExit exit = Run(c.arguments);
    EXPECT_EQ(exit.status, c.status) << c.what;
    EXPECT_EQ(exit.stopSignal, c.stopSignal) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(screensAsked, std::vector<bool>{!c.arguments.empty()}) << c.what;
    EXPECT_EQ(cannotStart, c.status == 7 ? std::vector<std::string>{"no display (:0)"} : std::vector<std::string>{})
        << c.what;
  }
  EXPECT_EQ(out, "");
}

TEST_F(EntryTest, AMachineWithNoWordOfItsOwnHasTheReasonOnTheErrorStream) {
  machineTells = false;
  screenFails = [] { throw ScreenUnavailable("no display ({1})", ":0"); };
  EXPECT_EQ(Run({}).status, kFailureStatus);
  EXPECT_EQ(err, "vandorisema: no display (:0)\n");
}

}  // namespace
}  // namespace vand
