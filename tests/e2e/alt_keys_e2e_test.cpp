// Alt with a digit in an xterm: the program asks the terminal for Escape and the digit
// (DECSET 1036 and 1039) while it runs, Alt+1 then works as F1, and the modes are set back
// on every way out. A terminal type that is no xterm is sent none of it.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>

#include "support/consultation_keys.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 5s;
constexpr std::string_view kAsked = "\x1b[?1036h\x1b[?1039h";
constexpr std::string_view kSetBack = "\x1b[?1036l\x1b[?1039l";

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
  EXPECT_NE(start.find(kAsked), std::string::npos);
  EXPECT_EQ(start.find(kSetBack), std::string::npos);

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
  const auto setBack = end.rfind(kSetBack);
  ASSERT_NE(setBack, std::string::npos) << GetParam().name;
  EXPECT_EQ(end.find(kAsked, setBack), std::string::npos) << "asked for again after it was set back";
}

const WayOut kWaysOut[] = {{"TheProgramsOwnEnd", 0}, {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}};

INSTANTIATE_TEST_SUITE_P(, AltKeysWayOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AltKeysE2e, ATerminalThatIsNoXtermIsNotAsked) {
  ASSERT_NO_FATAL_FAILURE(StartIn("screen-256color"));
  EXPECT_EQ(pty.Transcript().find("\x1b[?1036"), std::string::npos);
  EXPECT_EQ(pty.Transcript().find("\x1b[?1039"), std::string::npos);
  ASSERT_TRUE(EndsThroughTheClosingDrawing(pty, kWait));
  EXPECT_EQ(pty.Transcript().find("\x1b[?1036"), std::string::npos);
}

}  // namespace
}  // namespace vand::test
