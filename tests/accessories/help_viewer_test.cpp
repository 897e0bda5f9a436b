/*
 * Tests the help window: the scrolling rule alone through ScrollHelp, then the whole viewer
 * through ShowHelp on a recording machine. Each viewer test works in a temporary current
 * directory, where WriteHelpFile may place a small help file, queues its keys before the call and
 * then looks at the recorded frames or the console. Since each line's text holds its own number,
 * the first and the last row are enough to tell where the window stands.
 */
#include "accessories/help_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_machine.h"
#include "support/temp_dir.h"
#include "text/cp866.h"
#include "ui/keys.h"

namespace vand {
namespace {

namespace fs = std::filesystem;
using test::RowText;

// Nine characters, as the screen shows them.
std::string Label(int line) {
  std::string s = line < 10 ? "0" : "";
  return "Строка " + s + std::to_string(line);
}

// A help file whose record 1 belongs to no topic and record r + 1 holds line r, each
// padded to 69 characters and ended by CR LF; `tail` bytes of one more record follow.
void WriteHelpFile(int lines, std::string_view tail = {}) {
  // Builds the whole file in memory, so a cut record can be added at its end byte for byte.
  std::string bytes;
  auto record = [&](const std::string& utf8) {
    // The padding comes after the conversion because a Cyrillic letter takes two bytes in UTF-8
    // and one in CP866; only then does the length in bytes equal the length on the screen.
    std::string text(*Utf8ToCp866(utf8));
    text.resize(kHelpLineLength, ' ');
    bytes += text + "\r\n";
  };
  record("Заголовок файла");
  for (int i = 1; i <= lines; ++i) record(Label(i));
  bytes += tail;
  // Binary mode keeps the CR LF pairs as they are. The stream is a temporary, so the file is
  // closed and complete when this statement ends.
  std::ofstream("valthelp.dat", std::ios::binary) << bytes;
}

// Cuts the padding, so that rows can be compared with the bare labels.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The first and the last line in the window's 15 text rows.
std::string Window(const TextPage& frame) {
  return Trimmed(RowText(frame, 6, 6, 74)) + " .. " + Trimmed(RowText(frame, 20, 6, 74));
}
std::string Window(int first) { return Label(first) + " .. " + Label(first + 14); }

// The order of the members matters: cd is built from dir, so dir must come before it, and on
// destruction cd goes first.
struct HelpFixture : test::RecordingMachine {
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
  test::FakeTerminal& script = term.fake;
};

constexpr HelpTopic kAgeGroups = TopicOf(HelpStep::AgeGroup);  // 52 lines

// Each key applied to the window where the one before left it.
struct ScrollCase {
  const char* name;
  int lineCount;
  std::vector<std::pair<std::uint8_t, int>> steps;  // the key, then the first line shown (0-based)
};

// With 52 lines in 15 rows the last possible first line is 52 - 15 = 37, counted from 0. PgDn from
// 30 would reach 45 and stops at 37, and PgUp goes back by 22 and 7 to 0. A move that is stopped
// at an end does not beep.
TEST(ScrollHelp, ByLinesPagesAndEnds) {
  const ScrollCase cases[] = {
      {"a topic of 52 lines",
       52,
       {{scan::kDown, 1}, {scan::kUp, 0}, {scan::kUp, 0}, {scan::kPgDn, 15}, {scan::kPgDn, 30},
        {scan::kPgDn, 37}, {scan::kEnd, 37}, {scan::kDown, 37}, {scan::kPgUp, 22}, {scan::kPgUp, 7},
        {scan::kPgUp, 0}, {scan::kEnd, 37}, {scan::kHome, 0}, {scan::kEnd, 37}}},
      {"a topic of 15 lines never moves",
       15,
       {{scan::kDown, 0}, {scan::kPgDn, 0}, {scan::kEnd, 0}, {scan::kUp, 0}, {scan::kPgUp, 0}, {scan::kHome, 0}}},
  };
  for (const ScrollCase& c : cases) {
    HelpWindowState w{c.lineCount, 0};
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const HelpScroll scroll = ScrollHelp(w, Key::Extended(c.steps[i].first));
      EXPECT_FALSE(scroll.beep) << c.name << ", key " << i + 1;
      EXPECT_EQ(scroll.firstShown, c.steps[i].second) << c.name << ", key " << i + 1;
      // The next key starts from here, so a wrong step also shows in the steps after it.
      w.firstShown = scroll.firstShown;
    }
  }
}

TEST(ScrollHelp, AnyOtherKeyBeepsAndKeepsThePlace) {
  for (const Key key : {Key::Extended(scan::kLeft), Key::Extended(scan::kRight), Key::Extended(scan::F(5)),
                        Key::Character('a'), Key::Character(kEnterChar)}) {
    // The window starts at 15, away from both ends, so a move in either direction would be
    // noticed.
    const HelpScroll scroll = ScrollHelp({52, 15}, key);
    EXPECT_TRUE(scroll.beep) << int(key.code);
    EXPECT_EQ(scroll.firstShown, 15) << int(key.code);
  }
}

TEST(HelpViewer, ScrollsTheShownLinesAndOpensAgainAtTheTop) {
  HelpFixture f;
  WriteHelpFile(52);
  f.script.Key(scan::kPgDn).Key(scan::kEnd).Esc();
  ShowHelp(f.m, kAgeGroups);
  // One frame for each wait: on opening, after PgDn and after End. Esc closes without another one.
  ASSERT_EQ(f.term.frames.size(), 3u);
  EXPECT_EQ(Window(f.term.frames[0]), Window(1));
  EXPECT_EQ(Window(f.term.frames[1]), Window(16));
  EXPECT_EQ(Window(f.term.frames[2]), Window(38));
  EXPECT_EQ(f.term.fake.bells, 0);

  // Opened again, the topic starts at its first line.
  f.term.frames.clear();
  f.script.Esc();
  ShowHelp(f.m, kAgeGroups);
  ASSERT_EQ(f.term.frames.size(), 1u);
  EXPECT_EQ(Window(f.term.frames[0]), Window(1));
}

TEST(HelpViewer, WindowKeyBarListStateAndMarkers) {
  HelpFixture f;
  WriteHelpFile(52);
  Console& c = f.m.console;
  // The caller's screen below the window, and a prompt step's function keys.
  c.SetColour(DosColour::Green, DosColour::Red);
  // Row 25 is left out because the key bar takes it.
  for (int row = 1; row <= 24; ++row) c.WriteAt(row, 1, std::string(80, 'x'));
  SetKeyMarkers(c, true);
  // Seven different numbers, so that a field that was changed or swapped shows up below.
  f.m.list = ListViewState{1, 2, 3, 4, 5, 6, 7, {}};
  f.m.list.items[1] = "item";
  f.script.Esc();
  ShowHelp(f.m, kAgeGroups);

  // The corners stand in columns 4 and 76 with 71 line characters between them, and the x on
  // either side shows that nothing was drawn beyond.
  std::string top = "x╔";
  for (int i = 0; i < 71; ++i) top += "═";
  EXPECT_EQ(RowText(c, 5, 3, 77), top + "╗x");
  // The nine characters of the label and 60 blanks fill the 69 text columns, 6 to 74, with one
  // blank column on each side.
  EXPECT_EQ(RowText(c, 6, 3, 77), "x║ " + Label(1) + std::string(60, ' ') + " ║x");
  EXPECT_EQ(RowText(c, 21, 76, 77), "╝x");
  // The window ends on row 21, and the row under it must be untouched from edge to edge.
  EXPECT_EQ(RowText(c, 22, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(RowText(c, 25, 4, 22), "/Home/End/PgUp/PgDn");
  for (const auto& [row, column] : {std::pair(5, 4), std::pair(6, 5), std::pair(6, 6), std::pair(20, 75), std::pair(21, 76)}) {
    EXPECT_EQ(c.At(row, column).fg, 11) << row << "," << column;
    EXPECT_EQ(c.At(row, column).bg, 13) << row << "," << column;
  }

  // The list's window is its own: the help leaves it as it was.
  const ListViewState& w = f.m.list;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{w.top, w.left, w.width, w.height, w.itemCount, w.firstShown, w.selected}),
            (std::array{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(w.items[1], "item");

  // F1 keeps its Enter, which ends a line; F2, F3 and F10 carry their bare markers.
  f.script.F(1).F(2).F(3).F(10).Enter();
  EXPECT_EQ(c.ReadLine(), std::string(1, kF1Marker));
  EXPECT_EQ(c.ReadLine(), (std::string{kF2Marker, kF3Marker, kF10Marker}));
}

TEST(HelpViewer, F10Closes) {
  HelpFixture f;
  WriteHelpFile(52);
  SetKeyMarkers(f.m.console, false);
  f.script.F(10);
  ShowHelp(f.m, kAgeGroups);
  // The script holds nothing but F10, so this shows that the key was read, and the return of
  // ShowHelp that it closed the window.
  EXPECT_TRUE(f.script.ScriptDone());
}

// The function sends the one key under test to the script; a lambda without captures converts to
// this pointer.
struct BeepCase {
  const char* name;
  void (*press)(test::FakeTerminal&);
};

void PrintTo(const BeepCase& c, std::ostream* os) { *os << c.name; }

class HelpViewerBeeps : public testing::TestWithParam<BeepCase> {};

TEST_P(HelpViewerBeeps, AndKeepsItsPlace) {
  HelpFixture f;
  WriteHelpFile(52);
  SetKeyMarkers(f.m.console, true);  // opened from a prompt step: F1 carries marker plus Enter
  // Moves off the top first, so that a key which wrongly went back to the start would be seen.
  f.script.Key(scan::kPgDn);
  GetParam().press(f.script);
  f.script.Esc();
  ShowHelp(f.m, kAgeGroups);
  // Exactly one bell is allowed, so the marker and the Enter of F1 have to count as a single key.
  EXPECT_EQ(f.term.fake.bells, 1);
  ASSERT_EQ(f.term.frames.size(), 3u);
  EXPECT_EQ(Window(f.term.frames[2]), Window(16));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpViewerBeeps,
    testing::Values(BeepCase{"Left", [](test::FakeTerminal& t) { t.Key(scan::kLeft); }},
                    BeepCase{"Right", [](test::FakeTerminal& t) { t.Key(scan::kRight); }},
                    BeepCase{"F5", [](test::FakeTerminal& t) { t.F(5); }},
                    BeepCase{"Enter", [](test::FakeTerminal& t) { t.Enter(); }},
                    BeepCase{"Letter", [](test::FakeTerminal& t) { t.Type("a"); }},
                    BeepCase{"Digit", [](test::FakeTerminal& t) { t.Type("7"); }},
                    BeepCase{"F1", [](test::FakeTerminal& t) { t.F(1); }}),
    [](const testing::TestParamInfo<BeepCase>& info) { return std::string(info.param.name); });

// The function must both open the accessory and leave it again, because the Esc queued after it is
// meant for the help window.
struct AccessoryCase {
  const char* name;
  void (*use)(test::FakeTerminal&);
};

void PrintTo(const AccessoryCase& c, std::ostream* os) { *os << c.name; }

class HelpViewerAccessory : public testing::TestWithParam<AccessoryCase> {};

// Compares the whole page before and after the accessory, not only the text rows.
TEST_P(HelpViewerAccessory, LeavesTheWindowAsItWas) {
  HelpFixture f;
  WriteHelpFile(52);
  f.script.Key(scan::kPgDn);
  GetParam().use(f.script);
  f.script.Esc();
  ShowHelp(f.m, kAgeGroups);
  EXPECT_TRUE(f.script.ScriptDone());
  const auto& frames = f.term.frames;
  // On opening, after PgDn, at least one frame within the accessory and the one after it.
  ASSERT_GE(frames.size(), 4u);
  // frames[1] is the window before the accessory, the last one the window after it.
  EXPECT_EQ(Window(frames[1]), Window(16));
  EXPECT_TRUE(frames.back() == frames[1]);
  bool covered = false;
  // Looks only at the frames between those two. At least one must differ, or the test would also
  // pass if the accessory had never appeared.
  for (std::size_t i = 2; i + 1 < frames.size(); ++i) covered |= !(frames[i] == frames[1]);
  EXPECT_TRUE(covered);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpViewerAccessory,
    testing::Values(AccessoryCase{"ScreenSaver", [](test::FakeTerminal& t) { t.F(2).Idle(120).Type("q"); }},
                    AccessoryCase{"Calculator", [](test::FakeTerminal& t) { t.F(3).Type("2+3\r").Esc().Esc(); }}),
    [](const testing::TestParamInfo<AccessoryCase>& info) { return std::string(info.param.name); });

// Code 0 counts as blank here as well as a space, since both look empty on the screen.
bool RowsBlank(const Console& c) {
  for (int row = 6; row <= 20; ++row)
    for (int column = 6; column <= 74; ++column)
      if (c.At(row, column).ch != 0 && c.At(row, column).ch != ' ') return false;
  return true;
}

TEST(HelpViewer, WithoutAHelpFileShowsBlankLinesAndCreatesNothing) {
  HelpFixture f;
  // End and Up are expected to work without a beep even though there is no text to show.
  f.script.Key(scan::kEnd).Key(scan::kUp).Esc();
  ShowHelp(f.m, kAgeGroups);
  EXPECT_TRUE(RowsBlank(f.m.console));
  EXPECT_EQ(f.term.fake.bells, 0);
  // The name is relative, so this looks into the test's own temporary directory.
  EXPECT_FALSE(fs::exists("valthelp.dat"));
}

TEST(HelpViewer, LinesPastTheEndOfTheFileAreBlank) {
  HelpFixture f;
  WriteHelpFile(9, *Utf8ToCp866("Строка 10"));  // record 11 cut short after 9 bytes
  f.script.Esc();
  ShowHelp(f.m, kAgeGroups);
  const Console& c = f.m.console;
  EXPECT_EQ(Trimmed(RowText(c, 14, 6, 74)), Label(9));
  EXPECT_EQ(RowText(c, 15, 6, 74), Label(10) + std::string(60, ' '));
  // The label ends in column 14; past the cut the cells hold code 0, which RowText gives as a
  // blank.
  EXPECT_EQ(c.At(15, 16).ch, 0);
  for (int row = 16; row <= 20; ++row) EXPECT_EQ(RowText(c, row, 6, 74), std::string(69, ' ')) << row;
}

TEST(HelpViewer, AHelpFileThatCannotBeReadIsARunTimeError) {
  HelpFixture f;
  // A directory under the file's name is there to be found but cannot be read as a file, which is
  // expected to end in error 75.
  fs::create_directory("valthelp.dat");
  ErrorLineMark caller(f.m.errorLine, error_line::kConsultation);
  try {
    ShowHelp(f.m, kAgeGroups);
    FAIL() << "no failure";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.ErrorNumber(), 75);
    // The caller's mark still exists at this point, but the line expected is kStartUp and not its
    // kConsultation.
    EXPECT_EQ(f.m.errorLine.Current(), error_line::kStartUp);
  }
}

}  // namespace
}  // namespace vand
