#include "support/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

#include <unistd.h>

#include "support/program_end.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

TEST(PtySession, ShowsGlyphsColoursAndModesAsATerminalWould) {
  // Real escape bytes inside the printf format, so the test knows exactly what was sent.
  const std::string paint =
      "\x1b[?1049h\x1b[?25l\x1b[1;31mЖ\x1b[0m\x1b[38;5;196mA\x1b[48;2;1;2;3mB\x1b[0m";
  PtySession pty;
  pty.Start(Shell("printf '" + paint + "'; read x; printf '\\033[?25h\\033[?1049l'; exit 3"));
  ASSERT_TRUE(pty.WaitForText("ЖAB", 5s)) << pty.ScreenText();
  ASSERT_TRUE(pty.WaitForQuiet(100ms));

  const ScreenCell zhe = pty.Cell(1, 1);
  EXPECT_EQ(zhe.text, "Ж");
  EXPECT_EQ(zhe.ch, U'Ж');
  EXPECT_EQ(zhe.fg.index, 1);  // ANSI red
  EXPECT_TRUE(zhe.bold);
  EXPECT_TRUE(zhe.bg.isDefault);

  const ScreenCell a = pty.Cell(1, 2);
  EXPECT_FALSE(a.bold);
  EXPECT_EQ(a.fg.index, 196);
  EXPECT_EQ(std::tuple(a.fg.red, a.fg.green, a.fg.blue), std::tuple(255, 0, 0));

  const ScreenCell b = pty.Cell(1, 3);
  EXPECT_EQ(b.bg.index, -1);
  EXPECT_FALSE(b.bg.isDefault);
  EXPECT_EQ(std::tuple(b.bg.red, b.bg.green, b.bg.blue), std::tuple(1, 2, 3));

  EXPECT_EQ(pty.Find("AB"), (Position{1, 2}));
  EXPECT_EQ(pty.RowText(1).substr(0, 5), "ЖAB ");  // Ж is two bytes
  EXPECT_EQ(pty.CursorPosition(), (Position{1, 4}));
  EXPECT_TRUE(pty.AltScreen());
  EXPECT_FALSE(pty.CursorVisible());
  EXPECT_EQ(pty.BytesReceived(), paint.size());
  EXPECT_EQ(pty.Transcript(), paint);

  pty.ResetBytesReceived();
  ASSERT_TRUE(pty.Send(keys::Enter));
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Code(3), 5s));
  EXPECT_FALSE(pty.IsRunning());
  EXPECT_EQ(pty.Cell(1, 1).text, " ");  // the normal screen, untouched underneath
  EXPECT_GT(pty.BytesReceived(), 0u);
}

TEST(PtySession, ChildIsToldOfAResize) {
  PtySession pty;
  pty.Start(Shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done"));
  ASSERT_TRUE(pty.WaitForText("25 80", 5s)) << pty.ScreenText();
  pty.Resize(30, 100);
  EXPECT_EQ(pty.Rows(), 30);
  EXPECT_EQ(pty.Cols(), 100);
  EXPECT_TRUE(pty.WaitForText("30 100", 5s)) << pty.ScreenText();
}

TEST(PtySession, TerminalAnswersTheProgramsQueries) {
  PtySession pty;
  pty.Start(Shell("stty raw -echo; printf '\\033[5;7H\\033[6n'; dd bs=1 count=6 2>/dev/null | od -An -c"));
  EXPECT_TRUE(pty.WaitForText("033   [   5   ;   7   R", 5s)) << pty.ScreenText();
}

TEST(PtySession, KeysFollowTheCursorModeTheProgramSet) {
  const struct {
    const char* mode;
    const char* expected;
  } cases[] = {
      {"", "033   [   A"},
      {"\\033[?1h", "033   O   A"},  // application cursor keys, as ncurses keypad() sets
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    PtySession pty;
    pty.Start(Shell(std::string("stty raw -echo; printf '") + c.mode +
                    "ready'; dd bs=1 count=3 2>/dev/null | od -An -c"));
    ASSERT_TRUE(pty.WaitForText("ready", 5s)) << pty.ScreenText();
    ASSERT_TRUE(pty.SendKey(Key::Up));
    EXPECT_TRUE(pty.WaitForText(c.expected, 5s)) << pty.ScreenText();
  }
}

TEST(PtySession, HangUpEndsTheChild) {
  PtySession pty;
  pty.Start(Shell("read x"));
  EXPECT_TRUE(pty.IsRunning());
  pty.HangUp();
  EXPECT_TRUE(pty.WaitExit(1s).has_value());
  EXPECT_FALSE(pty.IsRunning());
  EXPECT_FALSE(pty.Send("x"));
}

TEST(PtySession, SignalReachesTheChild) {
  PtySession pty;
  pty.Start({"sleep", "100"});
  ASSERT_TRUE(pty.Signal(SIGTERM));
  EXPECT_TRUE(EndsAs(pty.WaitExit(2s), Exit::Signal(SIGTERM)));
  EXPECT_FALSE(pty.Signal(SIGTERM));
}

TEST(PtySession, LeavesNoProcessBehind) {
  pid_t child = 0;
  pid_t grandchild = 0;
  {
    PtySession pty;
    // Ignoring SIGHUP, the grandchild would outlive the end of its session.
    pty.Start(Shell("trap '' HUP; sleep 100 & echo \"bg=$!.\"; wait"));
    ASSERT_TRUE(pty.WaitForText(".", 5s));
    const auto at = pty.Find("bg=");
    ASSERT_TRUE(at.has_value()) << pty.ScreenText();
    grandchild = std::stoi(pty.RowText(at->row).substr(at->col + 2));
    child = pty.Pid();
  }
  // A killed grandchild may linger as a zombie until its new parent reaps it.
  for (int i = 0; i < 100 && !Ended(grandchild); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(Ended(grandchild));
  EXPECT_TRUE(Ended(child));
}

TEST(PtySession, StartsInTheGivenDirectoryAndEnvironment) {
  const TempDir dir;
  PtySession pty;
  pty.Start(Shell("echo \"[$(pwd)] $TERM $LANG ${COLUMNS-none} $EXTRA\""), dir.Path(), 25, 80,
            {"TERM=xterm-256color", "LANG=C.UTF-8", "COLUMNS", "EXTRA=yes"});
  EXPECT_TRUE(pty.WaitForText("[" + dir.Path().string() + "] xterm-256color C.UTF-8 none yes", 5s))
      << pty.ScreenText();
}

TEST(PtySession, ReportsAProgramThatCannotStart) {
  PtySession pty;
  EXPECT_THROW(pty.Start({"/nonexistent/program"}), std::runtime_error);
  EXPECT_FALSE(pty.IsRunning());
}

}  // namespace
}  // namespace vand::test
