// Flow control and terminals that cannot show the program: Ctrl+S is a key and never
// freezes the screen, a stop signal ends the program even while the terminal has stopped
// taking output, and a terminal type that cannot place the cursor is refused at once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/consultation_keys.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 5s;

struct FlowControlE2e : ::testing::Test {
  void SetUp() override {
    dir.CopyData("baza.dat");
    pty.Start({VAND_BINARY}, dir.Path(), 25, 80);
    ASSERT_TRUE(PlayConsultation(pty, {}, ConsultationScreen::Title, ConsultationScreen::AgeList));
    // The program's own side of the terminal, to look at its modes.
    terminal = open(("/proc/" + std::to_string(pty.Pid()) + "/fd/0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
  }
  void TearDown() override {
    if (terminal >= 0) {
      tcflow(terminal, TCOON);
      close(terminal);
    }
  }
  termios Modes() const {
    termios t{};
    tcgetattr(terminal, &t);
    return t;
  }
  bool Highlighted(int row) const { return ListRowHighlighted(pty, row); }

  TempDir dir;
  PtySession pty;
  int terminal = -1;
};

TEST_F(FlowControlE2e, CtrlSIsAKeyAndTheScreenStillAnswers) {
  EXPECT_FALSE(Modes().c_iflag & (IXON | IXOFF));
  ASSERT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(9); }, kWait));
  pty.Send("\x13");  // Ctrl+S
  pty.SendKey(Key::Down);
  EXPECT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(10) && !Highlighted(9); }, kWait))
      << pty.ScreenText();
  // Flow control comes back as it was when the program ends.
  ASSERT_TRUE(EndsThroughTheClosingDrawing(pty, 10s));
  const termios after = Modes();
  EXPECT_TRUE(after.c_iflag & IXON);
  EXPECT_TRUE(after.c_oflag & ONLCR);
  EXPECT_TRUE(after.c_lflag & (ICANON | ECHO));
}

TEST_F(FlowControlE2e, AStopSignalEndsTheProgramWhileTheTerminalTakesNoOutput) {
  ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
  // The highlight moves over and over, so the program is writing into the stopped terminal.
  for (int i = 0; i < 40; ++i) pty.SendKey(i % 2 ? Key::Up : Key::Down);
  std::this_thread::sleep_for(200ms);
  pty.Signal(SIGTERM);
  ASSERT_TRUE(EndsAs(pty.WaitExit(kWait), Exit::Signal(SIGTERM))) << "with the terminal stopped";
  const termios after = Modes();
  EXPECT_TRUE(after.c_iflag & IXON);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

// Ctrl+Z gives the terminal back and stops the program; here, with no shell to stop it
// for, it goes on at once, as after fg: the whole screen comes back and keys work.
TEST_F(FlowControlE2e, CtrlZGivesTheTerminalBackAndTheScreenComesBackWhole) {
  ASSERT_TRUE(pty.WaitForQuiet(300ms));
  const std::string before = pty.ScreenText();
  pty.ClearTranscript();
  pty.Send("\x1a");
  ASSERT_TRUE(pty.WaitForQuiet(300ms));
  EXPECT_NE(pty.Transcript().find("\033[?1049l"), std::string::npos) << "the normal screen was not given back";
  EXPECT_EQ(pty.ScreenText(), before);
  EXPECT_TRUE(pty.AltScreen());
  pty.SendKey(Key::Down);
  EXPECT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(10); }, kWait)) << pty.ScreenText();
}

TEST(FlowControlE2eEnvironment, ATerminalThatCannotPlaceTheCursorIsRefused) {
  TempDir dir;
  dir.CopyData("baza.dat");
  PtySession pty;
  pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({"TERM=dumb"}));
  EXPECT_TRUE(pty.WaitForText("cannot place the cursor", kWait)) << pty.ScreenText();
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Code(1), kWait));
}

}  // namespace
}  // namespace vand::test
