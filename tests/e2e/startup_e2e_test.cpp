// The real program in a pseudo-terminal, read through a terminal emulator as a user sees it.

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "support/consultation_keys.h"
#include "support/processes.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

struct StartupE2e : ::testing::Test {
  void SetUp() override { dir.CopyData("baza.dat"); }
  void StartProgram(int rows = 25, int cols = 80) { pty.Start({VAND_BINARY}, dir.Path(), rows, cols); }
  TempDir dir;
  PtySession pty;
};

// With 256 colours the program shows the VGA palette through the nearest of the colours
// 16..255: yellow #FFFF55 is 227 (#FFFF5F), black 16, blue #0000AA 19 (#0000AF).
constexpr int kYellow256 = 227, kBlack256 = 16, kBlue256 = 19;

TEST_F(StartupE2e, TitleScreenGlyphsAndColoursThenTheWayOut) {
  StartProgram();
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  EXPECT_TRUE(pty.AltScreen());
  EXPECT_FALSE(pty.CursorVisible());
  EXPECT_EQ(pty.RowText(3).find("┌─"), 13u);
  EXPECT_NE(pty.RowText(4).find("│ Расчет коррекции электролитного баланса"), std::string::npos);
  EXPECT_NE(pty.RowText(7).find("└──────────┬"), std::string::npos);
  // The release line names the machine within the frame.
  EXPECT_EQ(pty.Find("│ Версия 2.0 для терминалов Linux. │"), (Position{8, 25}));
  EXPECT_EQ(pty.Find("Когда прочтете, нажмите любую клавишу !"), (Position{25, 5}));
  // Yellow on black in the box, yellow on blue on row 25, the whole row blue.
  const ScreenCell box = pty.Cell(3, 14);
  EXPECT_EQ(box.fg.index, kYellow256);
  EXPECT_EQ(box.bg.index, kBlack256);
  EXPECT_EQ(pty.Cell(25, 5).fg.index, kYellow256);
  EXPECT_EQ(pty.Cell(25, 5).bg.index, kBlue256);
  EXPECT_EQ(pty.Cell(25, 80).bg.index, kBlue256);

  pty.SendKey(Key::F5);  // any key goes on
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::AgeList));
  EXPECT_TRUE(EndsThroughTheClosingDrawing(pty, 5s));
}

TEST_F(StartupE2e, SigtermGivesTheTerminalBack) {
  StartProgram();
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  pty.Signal(SIGTERM);
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Signal(SIGTERM), 5s));
}

TEST_F(StartupE2e, HangUpEndsTheProgram) {
  StartProgram();
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  pty.HangUp();
  EXPECT_TRUE(pty.WaitExit(2s).has_value());
}

TEST_F(StartupE2e, ASmallTerminalShowsANoticeUntilItFits) {
  StartProgram(24, 80);
  ASSERT_TRUE(Shows(pty, "Please enlarge the terminal"));
  EXPECT_EQ(pty.ScreenText().find("нажмите любую"), std::string::npos);
  pty.Resize(30, 100);
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  // Centred: the 80 x 25 screen starts at row 3, column 11.
  EXPECT_EQ(pty.Find("Когда прочтете"), (Position{27, 15}));
}

TEST_F(StartupE2e, EightColourTerminalsShowBrightColoursInBold) {
  pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({"TERM=xterm"}));
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  const ScreenCell cell = pty.Cell(25, 5);  // yellow on blue: brown in bold, on blue
  EXPECT_EQ(cell.fg.index, 3);
  EXPECT_TRUE(cell.bold);
  EXPECT_EQ(cell.bg.index, 4);
  EXPECT_EQ(pty.Cell(25, 1).bg.index, 4);
}

// A vt100 has no colours and pads its strings ("$<2>"): the highlighted item still stands
// out from the others, and no padding marker reaches the screen, at the way out neither.
TEST_F(StartupE2e, AVt100ShowsTheHighlightAndNoPadding) {
  pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({"TERM=vt100"}));
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  pty.Send(" ");
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::AgeList));
  pty.WaitForQuiet(200ms);
  const ScreenCell selected = pty.Cell(9, 34), other = pty.Cell(10, 34);
  EXPECT_NE(selected.reverse, other.reverse);
  EXPECT_TRUE(EndsThroughTheClosingDrawing(pty, 5s));
  EXPECT_EQ(pty.Transcript().find("$<"), std::string::npos);
}

// Where the text holds a braille cell (U+2800 to U+28FF: E2 A0..A3 in UTF-8).
bool HasBraille(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\xE2' && (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0) return true;
  return false;
}

// The Linux console's fonts have no braille, and it has no alternate screen: the closing
// drawing comes in half blocks, and the way out clears the screen. Elsewhere the drawing
// is braille.
TEST_F(StartupE2e, TheClosingDrawingOnTheLinuxConsoleIsInHalfBlocksAndTheScreenIsClearedAfter) {
  struct Case {
    const char* term;
    bool braille;
  };
  for (const Case& c : {Case{"linux", false}, Case{"xterm-256color", true}}) {
    SCOPED_TRACE(c.term);
    PtySession session;
    session.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({std::string("TERM=") + c.term}));
    ASSERT_TRUE(ShowsScreen(session, ConsultationScreen::Title));
    session.Send(" ");
    ASSERT_TRUE(ShowsScreen(session, ConsultationScreen::AgeList));
    session.Send("\x1b");
    const auto drawn = [](const PtySession& p) {
      const std::string text = p.ScreenText();
      return HasBraille(text) || text.find("█") != std::string::npos;
    };
    ASSERT_TRUE(session.WaitFor(drawn, 5s)) << session.ScreenText();
    session.WaitForQuiet(300ms);  // the drawing whole
    const std::string drawing = session.ScreenText();
    EXPECT_EQ(HasBraille(drawing), c.braille) << drawing;
    EXPECT_EQ(drawing.find("█") != std::string::npos || drawing.find("▀") != std::string::npos, !c.braille);
    session.Send("q");
    EXPECT_TRUE(EndsAndGivesTerminalBack(session, Exit::Code(0), 5s));
    session.Pump(100ms);
    EXPECT_EQ(session.ScreenText().find_first_not_of(" \n"), std::string::npos) << session.ScreenText();
  }
}

TEST(StartupE2eEnvironment, AnUnknownTerminalTypeIsExplained) {
  TempDir dir;
  PtySession pty;
  pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment({"TERM=no-such-terminal"}));
  EXPECT_TRUE(Shows(pty, "unknown"));
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Code(1), 5s));
}

// In the terminal the program loads the C library and nothing else: the C++ runtime, the
// terminfo layer and the two functions of the maths library it needs are linked in, and
// each shared one would keep hundreds of KB resident. (The Debian package and the checked
// builds link the system's shared ones instead.)
TEST(StartupE2eLinking, TheProgramLoadsOnlyTheCLibrary) {
  if (!VAND_LINKED_IN) GTEST_SKIP() << "this build links the shared libraries";
  const ProgramRun r = RunProgram({"readelf", "-d", VAND_BINARY}, EnvironmentWith({"LC_ALL=C"}), 10s);
  ASSERT_TRUE(r.Succeeded()) << r.output;
  std::istringstream lines(r.output);
  std::vector<std::string> needed;
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find("(NEEDED)");
    if (open == std::string::npos) continue;
    const auto from = line.find('[', open), to = line.find(']', open);
    needed.push_back(line.substr(from + 1, to - from - 1));
  }
  ASSERT_FALSE(needed.empty()) << r.output;
  for (const std::string& library : needed)
    EXPECT_TRUE(library == "libc.so.6" || library.starts_with("ld-linux")) << library;
}

}  // namespace
}  // namespace vand::test
