// Alt with a digit in an xterm: the program asks the terminal for Escape and the digit
// (DECSET 1036 and 1039) while it runs, Alt+1 then works as F1, and the modes are set back
// on every way out. A terminal type that is no xterm is sent none of it.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/consultation_keys.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 5s;
// Escape and the digit (1036) and the meta key as Escape (1039).
constexpr int kAltModes[] = {1036, 1039};

struct ModeChange {
  std::size_t at;
  int mode;
  bool set;
};

// Every private mode a DECSET or DECRST of the output sets or resets, in whatever grouping
// the program sends them.
std::vector<ModeChange> ModeChanges(const std::string& out) {
  std::vector<ModeChange> changes;
  for (std::size_t i = out.find("\x1b[?"); i != std::string::npos; i = out.find("\x1b[?", i + 1)) {
    std::size_t j = i + 3;
    while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
    if (j >= out.size() || (out[j] != 'h' && out[j] != 'l')) continue;
    std::size_t p = i + 3;
    while (p < j) {
      const std::size_t end = std::min(out.find(';', p), j);
      if (end > p) changes.push_back({i, std::stoi(out.substr(p, end - p)), out[j] == 'h'});
      p = end + 1;
    }
  }
  return changes;
}

// Where the output last sets (or resets) the mode.
std::optional<std::size_t> Last(const std::string& out, int mode, bool set) {
  std::optional<std::size_t> at;
  for (const auto& c : ModeChanges(out))
    if (c.mode == mode && c.set == set) at = c.at;
  return at;
}

bool Mentions(const std::string& out, int mode) {
  for (const auto& c : ModeChanges(out))
    if (c.mode == mode) return true;
  return false;
}

struct AltKeysE2e : ::testing::Test {
  void SetUp() override {
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
  }
  void StartIn(const char* term) {
    pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({std::string("TERM=") + term}));
    ASSERT_TRUE(PlayConsultation(pty, {}, ConsultationScreen::Title, ConsultationScreen::AgeList));
  }
  TempDir dir;
  PtySession pty;
};

struct WayOut {
  const char* name;
  int signal;  // 0: the program's own end, through the closing drawing
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

struct AltKeysWayOut : AltKeysE2e, ::testing::WithParamInterface<WayOut> {};

TEST_P(AltKeysWayOut, AskedForWhileRunningAndSetBackAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(StartIn("xterm-256color"));
  const std::string start = pty.Transcript();
  for (int mode : kAltModes) {
    EXPECT_TRUE(Last(start, mode, true).has_value()) << mode;
    EXPECT_FALSE(Last(start, mode, false).has_value()) << mode;
  }

  // Alt+1 as the xterm now sends it: the help of the age list, as F1 brings it.
  pty.Send("\x1b" "1");
  ASSERT_TRUE(Shows(pty, "ВЫБОР ВОЗРАСТНОЙ ГРУППЫ", kWait)) << pty.ScreenText();
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitForQuiet(150ms));
  ASSERT_FALSE(pty.Find("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ").has_value()) << pty.ScreenText();

  pty.ClearTranscript();
  if (GetParam().signal == 0) {
    ASSERT_TRUE(EndsThroughTheClosingDrawing(pty, kWait));
  } else {
    pty.Signal(GetParam().signal);
    ASSERT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Signal(GetParam().signal), kWait));
  }
  pty.Pump(100ms);
  const std::string end = pty.Transcript();
  for (int mode : kAltModes) {
    const auto setBack = Last(end, mode, false);
    ASSERT_TRUE(setBack.has_value()) << GetParam().name << ' ' << mode;
    const auto asked = Last(end, mode, true);
    EXPECT_TRUE(!asked || *asked < *setBack) << mode << " asked for again after it was set back";
  }
}

const WayOut kWaysOut[] = {{"TheProgramsOwnEnd", 0}, {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}};

INSTANTIATE_TEST_SUITE_P(, AltKeysWayOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AltKeysE2e, ATerminalThatIsNoXtermIsNotAsked) {
  ASSERT_NO_FATAL_FAILURE(StartIn("screen-256color"));
  ASSERT_TRUE(EndsThroughTheClosingDrawing(pty, kWait));
  for (int mode : kAltModes) EXPECT_FALSE(Mentions(pty.Transcript(), mode)) << mode;
}

}  // namespace
}  // namespace vand::test
