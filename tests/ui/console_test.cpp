#include "ui/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "text/cp866.h"
#include "support/fake_machine.h"
#include "ui/keys.h"

namespace vand {
namespace {

using test::FakeTerminal;

struct ConsoleTest : ::testing::Test, test::FakeMachine {
  Console& c = m.console;
};

TEST_F(ConsoleTest, CopyPageCopiesEveryCellWithItsColours) {
  c.SetColour(DosColour::Yellow, DosColour::LightRed);
  c.ClearScreen();
  c.SetColour(DosColour::Cyan, DosColour::Blue);
  c.WriteAt(7, 10, "Калий"_cp);
  c.CopyPage(0, 3);
  // Black on black wipes page 0, so what comes back below can only have come from page 3.
  c.SetColour(DosColour::Black, DosColour::Black);
  c.ClearScreen();
  EXPECT_EQ(c.At(7, 10).ch, ' ');
  EXPECT_EQ(c.At(7, 10, 3).ch, 0x8A);
  c.CopyPage(3, 0);
  EXPECT_EQ(c.Page(0), c.Page(3));
  EXPECT_EQ(c.At(7, 10), (Cell{0x8A, 3, 1}));
  EXPECT_EQ(c.At(1, 1), (Cell{' ', 14, 12}));
}

TEST_F(ConsoleTest, TextRunsOnButTheLastCellNeverScrolls) {
  c.SetColour(DosColour::LightGrey, DosColour::Black);
  c.ClearScreen();
  c.WriteAt(1, 79, "abc");
  EXPECT_EQ(c.At(1, 80).ch, 'b');
  EXPECT_EQ(c.At(2, 1).ch, 'c');
  c.WriteAt(24, 1, "top");
  // Eighty characters from column 1 end exactly on the last cell; a scroll there would carry "top"
  // up to row 23.
  c.WriteAt(25, 1, std::string(80, '='));
  c.WriteText("dropped");
  EXPECT_EQ(c.At(25, 80).ch, '=');
  EXPECT_EQ(c.At(24, 1).ch, 't');  // rows stay where they are
  EXPECT_EQ(c.At(1, 1).ch, ' ');
}

TEST_F(ConsoleTest, SetCellCharKeepsColours) {
  c.SetColour(DosColour::Yellow, DosColour::Blue);
  c.WriteAt(25, 1, " ");
  c.SetCellChar(25, 1, 24);
  EXPECT_EQ(c.At(25, 1), (Cell{24, 14, 1}));
}

TEST_F(ConsoleTest, TheScreenReachesTheTerminalOnlyWhenTheProgramWaits) {
  c.WriteAt(1, 1, "x");
  EXPECT_EQ(term.presents, 0);
  // TakeKey must present the changed page once even though a key is already waiting.
  term.Type("a");
  EXPECT_EQ(c.TakeKey(), Key::Character('a'));
  EXPECT_EQ(term.presents, 1);
  EXPECT_EQ(term.lastText[0].ch, 'x');
  EXPECT_EQ(c.TakeKeyWithin(std::chrono::milliseconds(0)), std::nullopt);  // nothing changed: nothing sent
  EXPECT_EQ(term.presents, 1);
}

// The hidden cursor rests where a screen put it (a screen reader follows it) until page 0
// is drawn on again, whichever way; then it is nowhere in particular until set again.
TEST_F(ConsoleTest, TheHiddenCursorRestsWhereSetUntilPageZeroIsDrawnOn) {
  const TextPage kept{};
  const std::pair<const char*, std::function<void()>> drawings[] = {
      {"text", [&] { c.WriteAt(20, 1, "x"); }},
      {"a clear", [&] { c.ClearScreen(); }},
      {"a page copied in", [&] { c.CopyPage(2, 0); }},
      {"a page loaded", [&] { c.LoadPage(0, kept); }},
      {"one character", [&] { c.SetCellChar(5, 5, 'y'); }},
      {"the graphics screen", [&] { c.SetGraphicsMode(), c.SetTextMode(); }},
  };
  for (const auto& [what, draw] : drawings) {
    c.WriteAt(8, 33, "item");
    c.RestCursorAt(8, 33);
    c.TakeKeyWithin(std::chrono::milliseconds(0));
    EXPECT_TRUE(term.lastDisplay.cursorRests) << what;
    EXPECT_FALSE(term.lastDisplay.cursorVisible) << what;
    EXPECT_EQ(term.lastDisplay.cursorRow, 8) << what;
    EXPECT_EQ(term.lastDisplay.cursorColumn, 33) << what;
    draw();
    c.TakeKeyWithin(std::chrono::milliseconds(0));
    EXPECT_FALSE(term.lastDisplay.cursorRests) << what;
  }
  // Moving the rest alone is an update too.
  c.RestCursorAt(9, 33);
  const int presents = term.presents;
  c.TakeKeyWithin(std::chrono::milliseconds(0));
  EXPECT_EQ(term.presents, presents + 1);
  EXPECT_EQ(term.lastDisplay.cursorRow, 9);
}

// A line read shows the cursor at its insertion point, whatever rest was set before.
TEST_F(ConsoleTest, ALineReadShowsTheCursorAtItsInsertionPoint) {
  c.RestCursorAt(8, 33);
  c.MoveTo(12, 40);
  term.Type("ab\r");
  EXPECT_EQ(c.ReadLine(), "ab");
  EXPECT_TRUE(term.lastDisplay.cursorVisible);
  EXPECT_TRUE(term.lastDisplay.cursorRests);
  EXPECT_EQ(term.lastDisplay.cursorRow, 12);
  EXPECT_EQ(term.lastDisplay.cursorColumn, 42);
}

// A function key with a string: a one-key read takes its marker alone, a line read the
// whole string, so its Enter ends the line at once.
TEST_F(ConsoleTest, FunctionKeyDelivery) {
  SetKeyMarkers(c, true);
  term.F(1).Type("x");
  EXPECT_EQ(c.TakeKey(), Key::Character(kF1Marker));
  EXPECT_EQ(c.TakeKey(), Key::Character('x'));  // the Enter of F1 was dropped, not left for this read

  term.F(1);
  EXPECT_EQ(c.ReadLine(), "\xDB");
  term.Type("12").F(1);
  EXPECT_EQ(c.ReadLine(), "12\xDB");
  term.Type("75\r");
  EXPECT_EQ(c.ReadLine(), "75");

  // Passing false does not remove the strings: F10 still gives its marker. With no SetKeyMarkers
  // call at all it arrives as an extended key, as in the next test.
  SetKeyMarkers(c, false);
  term.F(10).F(5).Key(scan::kUp);
  EXPECT_EQ(c.TakeKey(), Key::Character(kF10Marker));
  EXPECT_EQ(c.TakeKey(), Key::Extended(scan::F(5)));  // F5 has no string: extended
  EXPECT_EQ(c.TakeKey(), Key::Extended(scan::kUp));
}

TEST_F(ConsoleTest, FunctionKeysWithoutStringsAreExtendedKeys) {
  term.F(1).F(10).F(11).F(12);
  EXPECT_EQ(c.TakeKey(), Key::Extended(scan::kF1));
  EXPECT_EQ(c.TakeKey(), Key::Extended(scan::kF10));
  EXPECT_EQ(c.TakeKey(), Key::Extended(scan::F(11)));
  EXPECT_EQ(c.TakeKey(), Key::Extended(scan::F(12)));
}

TEST_F(ConsoleTest, ReadLineEchoesEditsAndStopsAtTheRightEdge) {
  c.WriteAt(8, 1, "#");
  c.SetColour(DosColour::Black, DosColour::Cyan);
  c.MoveTo(7, 76);
  // From column 76: 'a', then 'b' erased, then 'c', 'd' and 'e' up to column 79. Column 80 stays
  // blank, and 'f' and 'g' each ring the bell instead.
  term.Type("ab\bcdefg\r");
  EXPECT_EQ(c.ReadLine(), "acde");  // "fg" met the right edge
  EXPECT_EQ(test::RowText(c, 7, 76, 80), "acde ");
  EXPECT_EQ(c.At(7, 76), (Cell{'a', 0, 3}));
  EXPECT_EQ(term.bells, 2);
  EXPECT_EQ(c.At(8, 1).ch, '#');  // nothing wrapped
}

// Left takes back the last character as Backspace does, on the screen too; the other
// cursor keys leave the line as it is.
TEST_F(ConsoleTest, ReadLineTakesLeftAsBackspace) {
  struct Case {
    const char* before;  // typed before the key
    int key;
    const char* after;   // typed after it, then Enter
    const char* line;
    const char* shown;   // the five cells from the start of the line, "#" before
    int bells;
  };
  const Case cases[] = {
      {"ab", scan::kLeft, "c", "ac", "ac###", 0},
      {"abc", scan::kLeft, "", "ab", "ab ##", 0},
      {"", scan::kLeft, "x", "x", "x####", 1},  // nothing to take back
      {"ab", scan::kRight, "c", "abc", "abc##", 0},
      {"ab", scan::kUp, "", "ab", "ab###", 0},
  };
  for (const Case& k : cases) {
    c.SetColour(DosColour::Black, DosColour::Cyan);
    c.WriteAt(5, 10, "#####");
    c.MoveTo(5, 10);
    term.bells = 0;
    term.Type(k.before).Key(k.key).Type(k.after).Type("\r");
    EXPECT_EQ(c.ReadLine(), k.line) << k.before << " then " << k.key;
    EXPECT_EQ(test::RowText(c, 5, 10, 14), k.shown) << k.before << " then " << k.key;
    EXPECT_EQ(term.bells, k.bells) << k.before << " then " << k.key;
  }
}

TEST_F(ConsoleTest, ReadCharGivesExtendedKeysAsTwoCharacters) {
  SetKeyMarkers(c, false);
  term.Key(scan::kUp).Type("7").F(3);
  // Up comes as 0 and then its scan code on the next call, so a caller must read twice; F3 has a
  // marker and comes as one character.
  EXPECT_EQ(c.ReadChar(), 0);
  EXPECT_EQ(c.ReadChar(), scan::kUp);
  EXPECT_EQ(c.ReadChar(), '7');
  EXPECT_EQ(c.ReadChar(), 0xDD);
}

TEST_F(ConsoleTest, PollKeyboardAnswers) {
  struct Case {
    const char* what;
    int idleMs;
    bool f3;
    char key;
    int waitMs;
    PollAnswer answer;
  };
  const Case cases[] = {
      {"no key within the wait", 100, false, 'a', 50, PollAnswer::NoKey},
      {"a key after 9 ms", 9, false, 'a', 50, PollAnswer::Key},
      {"F3 after 49 ms", 49, true, 0, 50, PollAnswer::Calculator},
      {"Esc at once", 0, false, '\x1b', 1, PollAnswer::Key},
  };
  for (const Case& k : cases) {
    // A fresh machine for each case, because the key of the first case is still queued when its
    // wait ends.
    test::FakeMachine fresh;
    FakeTerminal& t = fresh.term;
    ProgramState& mm = fresh.m;
    SetKeyMarkers(mm.console, true);
    t.Idle(k.idleMs);
    if (k.f3) t.F(3); else t.Type(std::string(1, k.key));
    EXPECT_EQ(PollKeyboard(mm, std::chrono::milliseconds(k.waitMs)), k.answer) << k.what;
  }
}

// The saver and the closing drawing wait in one sleep that a key cuts short; in tests the
// virtual clock takes the time of a wait that found no key.
TEST_F(ConsoleTest, PollKeyboardSleepsUntilTheStepIsDueOrAKeyComes) {
  SetKeyMarkers(c, true);
  term.Idle(120).F(3).Type("a");
  // F3 is due after 120 ms: two waits of 50 ms pass without it and move the clock to 100, then the
  // third finds it 20 ms in and leaves the clock alone.
  EXPECT_EQ(PollKeyboard(m, std::chrono::milliseconds(50)), PollAnswer::NoKey);
  EXPECT_EQ(PollKeyboard(m, std::chrono::milliseconds(50)), PollAnswer::NoKey);
  EXPECT_EQ(clock.now, std::chrono::milliseconds(100));
  EXPECT_EQ(term.presents, 1);  // nothing changed between the waits
  EXPECT_EQ(PollKeyboard(m, std::chrono::milliseconds(50)), PollAnswer::Calculator);  // F3 after 20 ms: at once
  EXPECT_EQ(clock.now, std::chrono::milliseconds(100));
  EXPECT_EQ(PollKeyboard(m, std::chrono::milliseconds(50)), PollAnswer::Key);
}

TEST_F(ConsoleTest, TonesFollowOneAnotherAndReturnWhileSounding) {
  c.PlayTone(400, 2);
  c.PlayTone(100, 2);
  // The second call waits out the first tone, 2 ticks or 109890 microseconds, then returns with
  // its own still sounding.
  EXPECT_EQ(clock.now.count(), static_cast<long long>(2 * 1e6 / 18.2));
  ASSERT_EQ(term.tones.size(), 2u);
  EXPECT_TRUE(term.tones[0].startsRun);
  EXPECT_FALSE(term.tones[1].startsRun);
  // A pause longer than the last tone leaves silence, so the next tone opens a new run.
  clock.now += std::chrono::seconds(1);
  c.PlayTone(200, 2);
  EXPECT_TRUE(term.tones[2].startsRun);
}

TEST_F(ConsoleTest, GraphicsLinesStayOnTheScreen) {
  c.SetGraphicsMode();
  // Both ends lie off the screen; the part between, from column 0 to column 319, must still be
  // drawn.
  c.DrawLine(-10, 5, 400, 5, 2);
  c.DrawLine(0, 0, 3, 3, 2);
  EXPECT_EQ(c.Graphics()[5 * kGraphicsWidth + 0], 2);
  EXPECT_EQ(c.Graphics()[5 * kGraphicsWidth + 319], 2);
  EXPECT_EQ(c.Graphics()[2 * kGraphicsWidth + 2], 2);
  EXPECT_EQ(c.Graphics()[2 * kGraphicsWidth + 3], 0);
}

}  // namespace
}  // namespace vand
