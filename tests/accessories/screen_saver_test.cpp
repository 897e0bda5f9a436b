/*
 * Runs the screen saver against a scripted terminal and a fake clock, and judges it by the frames
 * shown and the pages left behind. Each test writes its whole script first, idle polls and then
 * keys, so that a key is waiting to end the run. An idle poll takes one millisecond of the fake
 * clock and a star moves every 50 polls, so frame counts and times follow from the script.
 */
#include "accessories/screen_saver.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/fake_machine.h"
#include "ui/keys.h"

namespace vand {
namespace {


struct SaverFixture : test::RecordingMachine {
  // Bound to the terminal inside this same object, so keys scripted here reach the saver that runs
  // on this fixture.
  test::FakeTerminal& script = term.fake;
};

bool IsStar(const Cell& cell) { return cell.ch == '*' && cell.fg >= 9 && cell.fg <= 15 && cell.bg == 0; }

TEST(ScreenSaver, FillsABlackScreenWithStarsFromTheTimeOfDay) {
  // A key typed during the filling ends the saver right after star 1 has moved once.
  auto run = [](double timeOfDay) {
    // A new fixture per call keeps the runs independent. The page is returned by value, since the
    // lambda's deduced type drops references, so it outlives the fixture.
    SaverFixture f;
    f.clock.timeOfDay = timeOfDay;
    f.script.Type("x");
    RunScreenSaver(f.m);
    EXPECT_EQ(f.term.frames.size(), 1u);
    return f.m.console.Page(0);
  };
  const TextPage field = run(36000.0);
  int stars = 0;
  std::set<int> colours;
  for (const Cell& cell : field) {
    EXPECT_EQ(cell.bg, 0);
    if (cell.ch == ' ') continue;
    EXPECT_TRUE(IsStar(cell)) << "'" << cell.ch << "' " << int(cell.fg) << " on " << int(cell.bg);
    ++stars;
    colours.insert(cell.fg);
  }
  // 50 stars; now and then two share a cell, and star 1 has moved.
  EXPECT_GE(stars, 46);
  EXPECT_LE(stars, 50);
  EXPECT_GE(colours.size(), 5u);

  // The field depends on the time of day: the same second gives the same page, one second more
  // gives another.
  EXPECT_EQ(run(36000.0), field);
  EXPECT_NE(run(36001.0), field);
}

TEST(ScreenSaver, OneStarMovesEveryFiftyPolls) {
  SaverFixture f;
  f.script.Idle(10 * 50).Type("x");
  RunScreenSaver(f.m);
  // The screen is shown at the first poll after every move.
  ASSERT_EQ(f.term.frames.size(), 11u);
  int changed = 0;
  for (std::size_t i = 1; i < f.term.frames.size(); ++i) {
    // A move empties one cell and fills another, so at most two cells differ; fewer when stars
    // overlap.
    const int n = test::CellsThatDiffer(f.term.frames[i - 1], f.term.frames[i]);
    EXPECT_LE(n, 2) << "move " << i + 1;
    changed += n;
  }
  EXPECT_GE(changed, 10);
  EXPECT_EQ(f.clock.now, std::chrono::milliseconds(10 * 50));
}

TEST(ScreenSaver, StarsReachEveryEdgeOfTheScreen) {
  SaverFixture f;
  f.script.Idle(2000 * 50).Type("x");
  RunScreenSaver(f.m);
  ASSERT_EQ(f.term.frames.size(), 2001u);
  bool top = false, bottom = false, left = false, right = false;
  for (const TextPage& frame : f.term.frames) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        // Rows and columns count from 1 but the page is flat and counts from 0: row 2, column 1 is
        // index kColumns.
        if (!IsStar(frame[(row - 1) * kColumns + column - 1])) continue;
        top |= row == 1, bottom |= row == kRows, left |= column == 1, right |= column == kColumns;
      }
    }
  }
  EXPECT_TRUE(top && bottom && left && right) << top << bottom << left << right;
}

struct EndingKey {
  const char* name;
  void (*press)(test::FakeTerminal&);
};

void PrintTo(const EndingKey& c, std::ostream* os) { *os << c.name; }

class ScreenSaverEnds : public testing::TestWithParam<EndingKey> {};

TEST_P(ScreenSaverEnds, AtTheKey) {
  SaverFixture f;
  SetKeyMarkers(f.m.console, false);
  f.script.Idle(120);
  GetParam().press(f.script);
  RunScreenSaver(f.m);
  EXPECT_TRUE(f.script.ScriptDone());
  // Shown at polls 1, 51 and 101; the key comes at poll 121, before the next frame would be due at
  // 151.
  EXPECT_EQ(f.term.frames.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenSaverEnds,
    testing::Values(EndingKey{"Esc", [](test::FakeTerminal& t) { t.Esc(); }},
                    EndingKey{"Enter", [](test::FakeTerminal& t) { t.Enter(); }},
                    EndingKey{"Letter", [](test::FakeTerminal& t) { t.Type("q"); }},
                    EndingKey{"Arrow", [](test::FakeTerminal& t) { t.Key(scan::kUp); }},
                    EndingKey{"F1", [](test::FakeTerminal& t) { t.F(1); }},
                    EndingKey{"F2", [](test::FakeTerminal& t) { t.F(2); }},
                    EndingKey{"F10", [](test::FakeTerminal& t) { t.F(10); }}),
    [](const testing::TestParamInfo<EndingKey>& info) { return std::string(info.param.name); });

TEST(ScreenSaver, CalculatorOverTheStarField) {
  SaverFixture f;
  // F3 opens the calculator instead of ending the saver. Both Escs must be used up before the
  // saver reads keys again: had the first one led back to the stars, the second would have ended
  // the saver and left the x unread.
  f.script.Idle(60).F(3).Type("2+3\r").Esc().Esc().Type("x");
  RunScreenSaver(f.m);
  EXPECT_TRUE(f.script.ScriptDone());

  bool calculatorShown = false;
  for (const TextPage& frame : f.term.frames)
    calculatorShown |= test::RowText(frame, 20, 58, 68) == "КАЛЬКУЛЯТОР" && test::RowText(frame, 22, 57, 72) == "        5.000000";
  EXPECT_TRUE(calculatorShown);

  // Page 4 kept the field; it came back, and one more star moved before the key.
  const TextPage& kept = f.m.console.Page(4);
  for (const Cell& cell : kept) EXPECT_TRUE(cell.ch == ' ' || IsStar(cell));
  EXPECT_LE(test::CellsThatDiffer(kept, f.m.console.Page(0)), 2);
}

}  // namespace
}  // namespace vand
