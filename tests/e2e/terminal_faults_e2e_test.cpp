// The terminal failing under the real program: closed in each kind of wait, the
// program told to stop, and a window made too small and then large enough again.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/consultation_keys.h"
#include "support/processes.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kWait = 5s;  // generous: the suite runs in parallel on small machines

// The processes of the session the program leads (it was started in a session of its
// own) that have not ended. The program itself stays a zombie until the test's terminal
// reaps it, and a zombie still answers kill(pid, 0), so /proc is asked instead.
std::vector<int> LiveProcessesOfSession(pid_t session) {
  return LiveProcesses([&](const ProcessStat& p) { return p.session == session; });
}

struct TerminalFaultsE2e : ::testing::Test {
  void SetUp() override {
    dir.CopyData("baza.dat");
    // A print spooler that takes its time, first on PATH.
    const auto bin = StandInLp(dir, "sleep 30\n");
    pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({"PATH=" + bin.string() + ":/usr/bin:/bin"}));
  }
  void Expect(std::string_view text) { ASSERT_TRUE(Shows(pty, text, kWait)); }

  void ToAgeList() { ASSERT_TRUE(PlayConsultation(pty, {}, ConsultationScreen::Title, ConsultationScreen::AgeList)); }
  void ToBodyMass() { ASSERT_TRUE(PlayConsultation(pty, {}, ConsultationScreen::Title, ConsultationScreen::BodyMass)); }
  void ToScreenSaver() {
    ToAgeList();
    pty.SendKey(Key::F2);
    // The stars come one at a time over a cleared screen.
    ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return !p.Find("Выбеpите") && p.Find("*"); }, kWait))
        << pty.ScreenText();
  }
  void ToCalculator() {
    ToAgeList();
    pty.SendKey(Key::F3);
    Expect("КАЛЬКУЛЯТОР");
  }

  // Age group 14, 70 kg, 12 hours, sodium at 130 mmol/l, the results, then print.
  void ToPrinting() {
    ConsultationKeys keys;
    keys.print = true;
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::OutputList));
    Answer(pty, keys, ConsultationScreen::OutputList);
    Expect("Печатается документ...");
  }

  TempDir dir;
  PtySession pty;
};

struct Wait {
  const char* name;
  void (TerminalFaultsE2e::*reach)();
};

void PrintTo(const Wait& c, std::ostream* os) { *os << "in " << c.name; }

const Wait kWaits[] = {
    {"AList", &TerminalFaultsE2e::ToAgeList},
    {"ALineRead", &TerminalFaultsE2e::ToBodyMass},
    {"TheScreenSaver", &TerminalFaultsE2e::ToScreenSaver},
    {"TheCalculator", &TerminalFaultsE2e::ToCalculator},
    {"ThePrintSpooler", &TerminalFaultsE2e::ToPrinting},  // lp runs as the program's child
};

struct HangUpIn : TerminalFaultsE2e, ::testing::WithParamInterface<Wait> {};

TEST_P(HangUpIn, EndsTheProgramAtOnceWithNothingLeftRunning) {
  ASSERT_NO_FATAL_FAILURE((this->*GetParam().reach)());
  ASSERT_NE(LiveProcessesOfSession(pty.Pid()), std::vector<int>{});
  const auto closed = SteadyClock::now();
  pty.HangUp();
  const auto status = pty.WaitExit(kWait);
  const auto took = SteadyClock::now() - closed;
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  // Within a second, with half a second more for a loaded machine.
  EXPECT_LT(took, 1500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_EQ(LiveProcessesOfSession(pty.Pid()), std::vector<int>{});
  // Nothing left behind in the working directory, the print job included.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // baza.dat, bin
}

INSTANTIATE_TEST_SUITE_P(, HangUpIn, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

struct Stop {
  const char* name;
  void (TerminalFaultsE2e::*reach)();
  int signal;          // sent to the program, or 0 when `typed` on the terminal
  const char* typed;   // Ctrl+C or Ctrl+\ as the terminal's keys
  int endedBy;         // the signal the program ends with, as a shell would tell
};

void PrintTo(const Stop& c, std::ostream* os) { *os << c.name; }

const Stop kStops[] = {
    {"SigtermInAList", &TerminalFaultsE2e::ToAgeList, SIGTERM, nullptr, SIGTERM},
    {"CtrlCInAList", &TerminalFaultsE2e::ToAgeList, 0, "\x03", SIGINT},
    {"SigtermInTheScreenSaver", &TerminalFaultsE2e::ToScreenSaver, SIGTERM, nullptr, SIGTERM},
    {"CtrlCInTheCalculator", &TerminalFaultsE2e::ToCalculator, 0, "\x03", SIGINT},
    {"CtrlBackslashInAList", &TerminalFaultsE2e::ToAgeList, 0, "\x1c", SIGQUIT},
    {"CtrlBackslashWhilePrinting", &TerminalFaultsE2e::ToPrinting, 0, "\x1c", SIGQUIT},
    {"SigquitInTheCalculator", &TerminalFaultsE2e::ToCalculator, SIGQUIT, nullptr, SIGQUIT},
    // A crash: not a stop, but the terminal comes back all the same.
    {"SigsegvInAList", &TerminalFaultsE2e::ToAgeList, SIGSEGV, nullptr, SIGSEGV},
};

// The core-file limit the program inherits, raised as far as it goes for one test: the
// program must set its own.
struct UnlimitedCores {
  UnlimitedCores() {
    getrlimit(RLIMIT_CORE, &kept);
    rlimit raised = kept;
    raised.rlim_cur = raised.rlim_max;
    setrlimit(RLIMIT_CORE, &raised);
  }
  ~UnlimitedCores() { setrlimit(RLIMIT_CORE, &kept); }
  rlimit kept{};
};

struct StopIn : TerminalFaultsE2e, ::testing::WithParamInterface<Stop> {
  void SetUp() override {}  // the program starts in the test, under the raised limit
};

// A stop ends lp with all it started, gives the terminal back and leaves no core file of
// the program's memory behind, whatever the limit it was started with.
TEST_P(StopIn, GivesTheTerminalBackAndLeavesNothingBehind) {
  UnlimitedCores cores;
  TerminalFaultsE2e::SetUp();
  ASSERT_NO_FATAL_FAILURE((this->*GetParam().reach)());
  ASSERT_TRUE(pty.AltScreen());
  ASSERT_FALSE(pty.CursorVisible());
  if (GetParam().signal != 0) {
    pty.Signal(GetParam().signal);
  } else {
    pty.Send(GetParam().typed);
  }
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Signal(GetParam().endedBy), kWait)) << pty.ScreenText();
  EXPECT_EQ(LiveProcessesOfSession(pty.Pid()), std::vector<int>{});
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"baza.dat", "bin"}));
}

INSTANTIATE_TEST_SUITE_P(, StopIn, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// Too small a window while a line is being typed: the notice, then the same screen with
// the typed digits and the cursor after them once the window fits again.
TEST_F(TerminalFaultsE2e, AWindowTooSmallShowsTheNoticeAndThenTheScreenIntact) {
  ASSERT_NO_FATAL_FAILURE(ToBodyMass());
  pty.Send("7");
  Expect("в кг? 7");
  const std::string before = pty.ScreenText();
  const Position cursor = pty.CursorPosition();
  ASSERT_TRUE(pty.CursorVisible());

  pty.Resize(24, 80);
  Expect("Please enlarge the terminal");
  EXPECT_FALSE(pty.Find("Введите массу тела").has_value()) << "drawn clipped:\n" << pty.ScreenText();

  pty.Resize(25, 80);
  ASSERT_TRUE(ShowsAgain(pty, before, kWait));
  EXPECT_EQ(pty.CursorPosition(), cursor);
  EXPECT_TRUE(pty.CursorVisible());
  // The line read goes on where it was.
  pty.Send("0\r");
  Expect("На сколько часов от суток пpоводится pасчет?");
}

// While lp takes its time the program lives: a resume after Ctrl+Z and a resize show the
// wait box again at once, and Esc gives the print up, back to the output list.
TEST_F(TerminalFaultsE2e, APrintThatTakesItsTimeKeepsTheScreenAliveAndEscGivesItUp) {
  ASSERT_NO_FATAL_FAILURE(ToPrinting());
  const std::string waitBox = pty.ScreenText();

  // The program leads a session of its own, so the stop itself is passed over by the
  // system: the terminal is given back and taken again at once, a resume all the same.
  pty.ClearTranscript();
  ASSERT_TRUE(pty.Signal(SIGTSTP));
  ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return p.Transcript().find("\x1b[?1049l") != std::string::npos; },
                          kWait))
      << "the terminal was not given back";
  ASSERT_TRUE(ShowsAgain(pty, waitBox, kWait)) << "not drawn again after the resume";

  pty.Resize(24, 80);
  Expect("Please enlarge the terminal");
  pty.Resize(25, 80);
  ASSERT_TRUE(ShowsAgain(pty, waitBox, kWait)) << "not drawn again after the resize";

  pty.SendKey(Key::Escape);
  ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return !p.Find("Печатается документ..."); }, kWait))
      << pty.ScreenText();
  Expect("Распечатать pезультаты");
  EXPECT_TRUE(pty.IsRunning());
}

}  // namespace
}  // namespace vand::test
