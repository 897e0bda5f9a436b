// The exact bytes the screen writer sends for a run of changes, on three terminal types.

#include "platform/tty/screen_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/tty/terminfo_fixture.h"

namespace vand {
namespace {

struct Step {
  const char* what;
  std::function<void(ShownScreen&)> change;
  bool cursorVisible;
  int cursorRow, cursorColumn;
  std::string xterm256, xterm, linux;
};

void Put(ShownScreen& s, int row, int column, char32_t ch, int fg, int bg) {
  s[(row - 1) * kColumns + column - 1] = {ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"first screen: hide the cursor, take the colour of the blanks, clear",
       [](ShownScreen&) {}, false, 1, 1,
       "\033[?25l\033(B\033[0;38;5;248;48;5;16m\033[H\033[2J",
       "\033[?25l\033(B\033[0;37;40m\033[H\033[2J",
       "\033[?25l\033[?1c\033[m\017\033[37;40m\033[H\033[J"},
      {"a cell where the cursor is, in the current colour: the character alone",
       [](ShownScreen& s) { Put(s, 1, 1, U'A', 7, 0); }, false, 1, 1, "A", "A", "A"},
      {"two rows down: line feeds and a step right; one combined colour change",
       [](ShownScreen& s) { Put(s, 3, 10, U'Б', 14, 1); }, false, 1, 1,
       "\n\n\033[8C\033[38;5;227;48;5;19m\xD0\x91", "\n\n\033[8C\033[1;33;44m\xD0\x91",
       "\n\n\033[8C\033[1;33;44m\xD0\x91"},
      {"back from a bright colour: eight colours reset the bold",
       [](ShownScreen& s) { Put(s, 3, 11, U'x', 7, 0); }, false, 1, 1, "\033[38;5;248;48;5;16mx",
       "\033(B\033[0;37;40mx", "\033[m\017\033[37;40mx"},
      {"a run of blanks: only the background changes, erased in one go",
       [](ShownScreen& s) {
         for (int c = 1; c <= 20; ++c) Put(s, 5, c, U' ', 7, 4);
       },
       false, 1, 1, "\r\n\n\033[48;5;124m\033[20X", "\r\n\n\033[41m\033[20X", "\r\n\n\033[41m\033[20X"},
      {"the cursor shown for typing",
       [](ShownScreen&) {}, true, 10, 5, "\033[10;5H\033[?12l\033[?25h", "\033[10;5H\033[?12l\033[?25h",
       "\033[10;5H\033[?25h\033[?0c"},
      {"nothing changed", [](ShownScreen&) {}, true, 10, 5, "", "", ""},
      {"the cursor hidden again, and no parking", [](ShownScreen&) {}, false, 1, 1, "\033[?25l", "\033[?25l",
       "\033[?25l\033[?1c"},
      {"the last cell of a row leaves the cursor unknown: the next move is absolute",
       [](ShownScreen& s) {
         Put(s, 1, 80, U'Z', 7, 4);
         Put(s, 2, 1, U'Y', 7, 4);
       },
       false, 1, 1, "\033[1;80HZ\033[H\nY", "\033[1;80HZ\033[H\nY", "\033[1;80HZ\033[H\nY"},
  };
  return steps;
}

class WriterBytes : public testing::TestWithParam<const char*> {};

TEST_P(WriterBytes, AreTheFewestForEachChange) {
  const std::string term = GetParam();
  const TermCaps caps = test::CapsOf(term);
  ScreenWriter writer(caps, PlanColours(caps.colours));
  ShownScreen screen;
  screen.fill({U' ', 7, 0});
  for (const Step& step : Steps()) {
    step.change(screen);
    const std::string& want = term == "xterm-256color" ? step.xterm256 : term == "xterm" ? step.xterm : step.linux;
    EXPECT_EQ(writer.Update(screen, 25, 80, step.cursorVisible, step.cursorRow, step.cursorColumn), want) << step.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, WriterBytes, testing::Values("xterm-256color", "xterm", "linux"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

TEST(WriterBytes, SwappedColoursAreReverseVideoAndMovesTakeTheCheapestWay) {
  TermCaps caps = test::CapsOf("xterm-256color");
  caps.tabStops = 80;
  ScreenWriter writer(caps, PlanColours(caps.colours));
  ShownScreen screen;
  screen.fill({U' ', 7, 0});
  writer.Update(screen, 25, 80, false);
  auto text = [&screen](int row, int column, std::u32string_view s, int fg, int bg) {
    for (char32_t ch : s) Put(screen, row, column++, ch, fg, bg);
  };
  // Light grey on black to blue on light grey: reverse and a new background is cheapest.
  text(5, 1, U"abc", 1, 7);
  EXPECT_EQ(writer.Update(screen, 25, 80, false), "\n\n\n\n\033[7;48;5;19mabc");
  struct Change {
    const char* what;
    std::function<void()> change;
    std::string bytes;
  };
  const std::vector<Change> changes = {
      {"the swapped colours: reverse off", [&] { text(6, 1, U"def", 7, 1); }, "\r\n\033[27mdef"},
      {"back up a row by reverse index, and reverse on",
       [&] {
         text(5, 1, U"ghi", 7, 1);
         text(6, 1, U"jkl", 1, 7);
       },
       "\r\033Mghi\r\n\033[7mjkl"},
      {"right by tabs", [&] { text(6, 25, U"X", 1, 7); }, "\t\t\tX"},
      {"to just before a tab stop", [&] { text(6, 40, U"Z", 1, 7); }, "\033[14CZ"},
      {"from a tab stop back to the one before", [&] { text(6, 33, U"W", 1, 7); }, "\033[ZW"},
  };
  for (const Change& c : changes) {
    c.change();
    EXPECT_EQ(writer.Update(screen, 25, 80, false), c.bytes) << c.what;
  }
  // Most of the screen changes: clearing it is cheaper than sending every cell.
  for (int r = 1; r <= 25; ++r) text(r, 1, std::u32string(80, U' '), 7, 1);
  text(10, 10, U"Всё", 14, 1);
  const std::string whole = writer.Update(screen, 25, 80, false);
  // The cell to send is far from home: the erase alone, then an absolute move.
  EXPECT_NE(whole.find("\033[2J\033[10;10H"), std::string::npos) << whole;
  EXPECT_LT(whole.size(), 40u) << whole;
}

TEST(WriterBytes, AfterForgetEverythingIsSentAgainAndAResizeCentres) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  ScreenWriter writer(caps, PlanColours(caps.colours));
  ShownScreen screen;
  screen.fill({U' ', 7, 0});
  Put(screen, 1, 1, U'A', 7, 0);
  writer.Update(screen, 25, 80, false);
  EXPECT_EQ(writer.Update(screen, 25, 80, false), "");
  writer.Forget();
  EXPECT_EQ(writer.Update(screen, 25, 80, false), "\033(B\033[0;38;5;248;48;5;16m\033[H\033[2JA");
  // In a larger window the margins keep the terminal's own colours, and the screen is
  // sent whole at its centred place: its common blank laid row by row, an erase each.
  std::string rows = "\033[38;5;248;48;5;16m\033[80X";
  for (int r = 2; r <= 25; ++r) rows += "\n\033[80X";
  EXPECT_EQ(writer.Update(screen, 27, 82, false), "\033(B\033[m\033[2J\033[2;2H" + rows + "\033[2dA");
}

// The writer sets the tab stops itself (at multiples of 8, the terminal's own places), at
// the first large update they make cheaper, only where its text starts after a gap, and
// trusts them only until the terminal may have been changed by another program.
TEST(WriterBytes, TabStopsAreSetWhereTheyPayAndTrustedOnlyUntilForgotten) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  ShownScreen columns;  // text every 16 columns on every row: long steps right
  columns.fill({U' ', 7, 0});
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; c += 16) Put(columns, r, c, U'|', 7, 0);
  const std::string setting = "\r\033[3g\033[16C\033H\033[16C\033H\033[16C\033H\033[16C\033H\r";
  ShownScreen sparse;  // one cell: nothing for a tab to shorten
  sparse.fill({U' ', 7, 0});
  Put(sparse, 12, 40, U'x', 7, 0);

  ScreenWriter plain(caps, PlanColours(caps.colours));
  EXPECT_EQ(plain.Update(sparse, 25, 80, false).find("\033[3g"), std::string::npos);
  EXPECT_FALSE(plain.TabStopsSet());

  ScreenWriter writer(caps, PlanColours(caps.colours));
  writer.CursorHidden();
  const std::string first = writer.Update(columns, 25, 80, false);
  EXPECT_EQ(first.substr(0, setting.size()), setting);
  EXPECT_NE(first.find("|\t|\t|\t|\t|"), std::string::npos) << first;
  EXPECT_TRUE(writer.TabStopsSet());
  Put(columns, 3, 18, U'+', 7, 0);
  EXPECT_EQ(writer.Update(columns, 25, 80, false).find("\033[3g"), std::string::npos);  // set once
  writer.Forget();  // a resume or a resize: another program may have set its own
  EXPECT_EQ(writer.Update(columns, 25, 80, false).substr(0, setting.size()), setting);
}

// Stops pay only where the update saves more than their setting and their putting back
// at the end (every 8 columns again) cost together.
TEST(WriterBytes, TabStopsPayForTheirPuttingBackToo) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  auto update = [&caps](int rows) {
    ShownScreen screen;  // two columns of text, the second at a multiple of 8
    screen.fill({U' ', 7, 0});
    for (int r = 1; r <= rows; ++r) Put(screen, r, 1, U'|', 7, 0), Put(screen, r, 49, U'|', 7, 0);
    ScreenWriter writer(caps, PlanColours(caps.colours));
    writer.CursorHidden();
    return writer.Update(screen, 25, 80, false);
  };
  // One stop saves 4 bytes a row; it costs 13 to set and 51 to put back.
  EXPECT_EQ(update(8).find("\033[3g"), std::string::npos);
  EXPECT_NE(update(25).find("\033[3g"), std::string::npos);
}

// A list's move: the item left and the item taken are sent in the order that costs least
// with the cursor's way to its rest on the item taken counted, here the item left first,
// right where the cursor rests.
TEST(WriterBytes, TheRunsOfAMoveGoInTheCheapestOrderWithTheRestCounted) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  ScreenWriter writer(caps, PlanColours(caps.colours));
  writer.CursorHidden();
  ShownScreen screen;
  screen.fill({U' ', 7, 0});
  auto item = [&screen](int row, std::u32string_view text, bool taken) {
    int column = 10;
    for (char32_t ch : text) Put(screen, row, column++, ch, taken ? 7 : 1, taken ? 1 : 7);
  };
  item(5, U" first     ", false);
  item(20, U" last      ", true);
  writer.Update(screen, 25, 80, false, 20, 11, true);
  item(5, U" first     ", true);
  item(20, U" last      ", false);
  EXPECT_EQ(writer.Update(screen, 25, 80, false, 5, 11, true), "\b\033[7m last      \033[5;10H\033[27m first\033[5X\033[5D");
}

// A repaint whose clear would take a foreground (the blanks' own, with no text over them)
// that the text after it changes at once keeps the terminal's foreground instead: only
// the background changes, and the text after needs only its own background.
TEST(WriterBytes, AClearKeepsTheForegroundWhereThatIsShorter) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  ScreenWriter writer(caps, PlanColours(caps.colours));
  writer.CursorHidden();
  ShownScreen screen;
  screen.fill({U' ', 14, 1});
  writer.Update(screen, 25, 80, false);
  screen.fill({U' ', 7, 0});
  for (int c = 1; c <= 80; ++c) Put(screen, 25, c, c % 2 ? U'=' : U'-', 14, 1);
  const std::string clearThenText = "\033[48;5;16m\033[2J\033[25;1H\033[48;5;19m=-=-";
  EXPECT_EQ(writer.Update(screen, 25, 80, false).substr(0, clearThenText.size()), clearThenText);
}

// A resize leaves the terminal's colours as they were: the screen sent again needs no
// reset of them, unlike after another program has had the terminal.
TEST(WriterBytes, AfterAResizeTheColoursAreStillKnown) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  ScreenWriter writer(caps, PlanColours(caps.colours));
  writer.CursorHidden();
  ShownScreen screen;
  screen.fill({U' ', 7, 1});
  Put(screen, 10, 10, U'x', 14, 1);
  const std::string first = writer.Update(screen, 25, 80, false);
  ASSERT_EQ(first.substr(0, 3), "\033(B");
  writer.Resized();
  EXPECT_EQ(writer.Update(screen, 25, 80, false).find("\033(B"), std::string::npos);
  writer.Forget();
  EXPECT_EQ(writer.Update(screen, 25, 80, false).substr(0, 3), "\033(B");
}

TEST(WriterBytes, TheNoticeIsDrawnOnceAndTheScreenComesBackWhole) {
  const TermCaps caps = test::CapsOf("xterm");
  ScreenWriter writer(caps, PlanColours(caps.colours));
  ShownScreen screen;
  screen.fill({U' ', 1, 0});
  writer.Update(screen, 25, 80, false);
  const std::string notice = writer.Notice(24, 80);
  EXPECT_EQ(notice.substr(0, 13), "\033(B\033[m\033[H\033[2J");
  EXPECT_NE(notice.find("\033[10;29HУвеличьте окно терминала"), std::string::npos) << notice;
  EXPECT_NE(notice.find("\033[14;30Hto 80 x 25 characters."), std::string::npos) << notice;
  EXPECT_EQ(writer.Notice(24, 80), "");
  EXPECT_EQ(writer.Update(screen, 25, 80, false), "\033[34;40m\033[H\033[2J");
}

TEST(WriterBytes, ATerminalThatWrapsAtOnceNeverGetsTheLastCell) {
  TermCaps caps = test::CapsOf("xterm");
  caps.lateWrap = false;  // as on terminals without xenl
  ScreenWriter writer(caps, PlanColours(caps.colours));
  ShownScreen screen;
  screen.fill({U' ', 7, 0});
  writer.Update(screen, 25, 80, false);
  Put(screen, 25, 79, U'x', 7, 0);
  Put(screen, 25, 80, U'y', 7, 0);
  EXPECT_EQ(writer.Update(screen, 25, 80, false), "\033[25;79Hx");
  // In a larger window that cell is not the terminal's last.
  EXPECT_NE(writer.Update(screen, 26, 80, false).find("xy"), std::string::npos);
}

}  // namespace
}  // namespace vand
