#include "ui/dialog_boxes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <string>

#include "text/cp866.h"
#include "support/fake_machine.h"
#include "ui/keys.h"

namespace vand {
namespace {

using test::FakeTerminal;

constexpr std::uint8_t kFull = 0xDB;  // █

struct Boxes : ::testing::Test, test::FakeMachine {

  void SetUp() override {
    // A screen of its own colours, so that every cell a box leaves alone shows.
    m.console.SetColour(DosColour::Green, DosColour::Red);
    m.console.ClearScreen();
  }
  void ExpectCell(int row, int col, std::uint8_t ch, int fg, int bg) {
    const Cell& cell = m.console.At(row, col);
    EXPECT_EQ(cell.ch, ch) << "cell " << row << "," << col;
    EXPECT_EQ(cell.fg, fg) << "cell " << row << "," << col;
    EXPECT_EQ(cell.bg, bg) << "cell " << row << "," << col;
  }
  void ExpectUntouched(int row, int col) { ExpectCell(row, col, ' ', 2, 4); }
  std::string BodyMassBox() {
    return PromptBox(m, {DosColour::LightGrey, DosColour::Magenta, DosColour::Cyan}, {6, 10, 44, 3},
                     "Введите массу тела больного (кг)? "_cp);
  }
};

TEST_F(Boxes, PromptBoxFrameShadowAndPromptCellByCell) {
  term.Type("75").Enter();
  const std::string answer = BodyMassBox();
  EXPECT_EQ(answer, "75");

  // The frame, rows 6 to 8 and columns 10 to 53, magenta on light grey.
  ExpectCell(6, 10, 0xC9, 5, 7);
  ExpectCell(6, 53, 0xBB, 5, 7);
  ExpectCell(8, 10, 0xC8, 5, 7);
  ExpectCell(8, 53, 0xBC, 5, 7);
  for (int col = 11; col <= 52; ++col) {
    ExpectCell(6, col, 0xCD, 5, 7);
    ExpectCell(8, col, 0xCD, 5, 7);
  }
  ExpectCell(7, 10, 0xBA, 5, 7);
  ExpectCell(7, 53, 0xBA, 5, 7);
  ExpectCell(7, 11, ' ', 5, 7);

  // The prompt from column 12 and the answer right after it, black on cyan; then the
  // blank room up to the frame.
  const std::string prompt = "Введите массу тела больного (кг)? ";
  EXPECT_EQ(test::RowText(m.console, 7, 12, 47), prompt + "75");
  for (int col = 12; col <= 47; ++col) {
    EXPECT_EQ(m.console.At(7, col).fg, 0) << col;
    EXPECT_EQ(m.console.At(7, col).bg, 3) << col;
  }
  for (int col = 48; col <= 52; ++col) ExpectCell(7, col, ' ', 5, 7);

  // The shadow: column 54 on rows 7 and 8, row 9 from column 11 to 54.
  ExpectCell(7, 54, kFull, 0, 3);
  ExpectCell(8, 54, kFull, 0, 3);
  for (int col = 11; col <= 54; ++col) ExpectCell(9, col, kFull, 0, 3);
  for (auto [row, col] : {std::pair{6, 54}, {9, 10}, {9, 55}, {5, 10}, {7, 55}, {10, 11}, {7, 9}})
    ExpectUntouched(row, col);

  EXPECT_EQ(m.console.Foreground(), DosColour::Black);
  EXPECT_EQ(m.console.Background(), DosColour::Cyan);
}

struct AnswerCase {
  const char* name;
  void (*script)(FakeTerminal&);
  std::string answer;
};

class PromptAnswers : public Boxes, public ::testing::WithParamInterface<AnswerCase> {};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

TEST_P(PromptAnswers, AreReturnedExactlyAsTyped) {
  // Bare markers before the box: the box itself must make the keys end the line.
  SetKeyMarkers(m.console, false);
  GetParam().script(term);
  EXPECT_EQ(BodyMassBox(), GetParam().answer);
  EXPECT_TRUE(term.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptAnswers,
    ::testing::Values(AnswerCase{"EnterOnAnEmptyLine", [](FakeTerminal& t) { t.Enter(); }, ""},
                      AnswerCase{"Digits", [](FakeTerminal& t) { t.Type("75").Enter(); }, "75"},
                      AnswerCase{"BlanksKept", [](FakeTerminal& t) { t.Type(" 7 5 ").Enter(); }, " 7 5 "},
                      AnswerCase{"F1Alone", [](FakeTerminal& t) { t.F(1); }, "\xDB"},
                      AnswerCase{"F2Alone", [](FakeTerminal& t) { t.F(2); }, "\xDC"},
                      AnswerCase{"F3Alone", [](FakeTerminal& t) { t.F(3); }, "\xDD"},
                      AnswerCase{"F10Alone", [](FakeTerminal& t) { t.F(10); }, "\xF7"},
                      AnswerCase{"TextThenF1", [](FakeTerminal& t) { t.Type("12").F(1); }, "12\xDB"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(Boxes, PromptBoxReportsItsOwnStretchWhenItsLineReadFails) {
  ErrorLineMark consultation(m.errorLine, error_line::kConsultation);
  EXPECT_THROW(BodyMassBox(), test::ScriptEnded);  // no key scripted
  EXPECT_EQ(m.errorLine.Current(), error_line::kStartUp);
}

TEST_F(Boxes, AlertBoxCellByCell) {
  AlertBox(m);
  for (int row = 11; row <= 15; ++row)
    for (int col = 19; col <= 62; ++col) {
      EXPECT_EQ(m.console.At(row, col).fg, 14) << row << "," << col;
      EXPECT_EQ(m.console.At(row, col).bg, 12) << row << "," << col;
    }
  EXPECT_EQ(test::RowText(m.console, 11, 19, 62), " ╔════════════════════════════════════════╗ ");
  EXPECT_EQ(test::RowText(m.console, 12, 19, 62), " ║                                        ║ ");
  EXPECT_EQ(test::RowText(m.console, 13, 19, 62), " ║                                        ║ ");
  EXPECT_EQ(test::RowText(m.console, 14, 19, 62), " ║ Когда прочтете, нажмите любую клавишу! ║ ");
  EXPECT_EQ(test::RowText(m.console, 15, 19, 62), " ╚════════════════════════════════════════╝ ");
  for (int row = 10; row <= 16; ++row) {
    ExpectUntouched(row, 18);
    ExpectUntouched(row, 63);
  }
  for (int col = 18; col <= 63; ++col) {
    ExpectUntouched(10, col);
    ExpectUntouched(16, col);
  }

  // The caller's line takes the colours the box leaves.
  m.console.WriteAt(12, 30, "Test");
  ExpectCell(12, 30, 'T', 14, 12);
  EXPECT_EQ(term.keysRead, 0);
}

TEST_F(Boxes, AlertBoxSoundsFourTonesBeforeAndWhileItIsDrawn) {
  AlertBox(m);
  ASSERT_EQ(term.tones.size(), 4u);
  const int hertz[] = {400, 100, 200, 400};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(term.tones[i].hertz, hertz[i]);
    EXPECT_EQ(term.tones[i].ticks, 2);
    EXPECT_EQ(term.tones[i].startsRun, i == 0);
  }
  // Three tones have ended (6 ticks of 1/18.2 s); the last one still sounds.
  const auto sixTicks = std::chrono::duration<double>(6 / 18.2);
  EXPECT_NEAR(std::chrono::duration<double>(clock.now).count(), sixTicks.count(), 1e-5);
  // The box was not yet on the terminal while the first three tones sounded.
  EXPECT_EQ(m.console.At(11, 20).ch, 0xC9);
  EXPECT_NE(term.lastText[10 * kColumns + 19].ch, 0xC9);
}

TEST_F(Boxes, WrongInputAlertShowsItsMessageAndEndsOnAnyKey) {
  term.Esc();
  WrongInputAlert(m);
  EXPECT_EQ(test::RowText(m.console, 12, 21, 60), "             Неправильно!               ");
  EXPECT_EQ(test::RowText(m.console, 13, 21, 60), "        Попробуем ввести заново!        ");
  ExpectCell(12, 34, 0x8D, 14, 12);  // Н
  ExpectCell(13, 29, 0x8F, 14, 12);  // П
  EXPECT_TRUE(term.ScriptDone());

  // A second alert plays all four tones again, after the user's pause.
  clock.now += std::chrono::seconds(1);
  term.Key(scan::kDel);
  WrongInputAlert(m);
  ASSERT_EQ(term.tones.size(), 8u);
  EXPECT_TRUE(term.tones[4].startsRun);
  EXPECT_EQ(term.tones[4].hertz, 400);
  EXPECT_EQ(term.tones[7].hertz, 400);
  EXPECT_TRUE(term.ScriptDone());
}

// While an alert waits, the hidden cursor rests on the first letter of its message, where
// a screen reader starts reading.
TEST_F(Boxes, TheCursorRestsOnTheFirstLetterOfAnAlertsMessage) {
  const ErrorExplanation fault{25, "Device fault"_cp, 30, "Аппаратная ошибка"_cp, 32};
  const std::pair<std::function<void()>, int> alerts[] = {{[&] { WrongInputAlert(m); }, 34},
                                                          {[&] { ExplainFailure(m, fault); }, 30}};
  for (const auto& [alert, column] : alerts) {
    term.Esc();
    alert();
    EXPECT_FALSE(term.lastDisplay.cursorVisible);
    EXPECT_TRUE(term.lastDisplay.cursorRests);
    EXPECT_EQ(term.lastDisplay.cursorRow, 12);
    EXPECT_EQ(term.lastDisplay.cursorColumn, column);
    EXPECT_NE(term.lastText[11 * kColumns + column - 1].ch, ' ');
    EXPECT_EQ(term.lastText[11 * kColumns + column - 2].ch, ' ');
  }
}

TEST_F(Boxes, TheEnterOfAFunctionKeyThatDismissesTheAlertIsNotLeftForTheNextPrompt) {
  term.Type("x").Enter().F(1).Type("5").Enter();
  EXPECT_EQ(BodyMassBox(), "x");
  WrongInputAlert(m);  // F1 carries its marker and Enter here
  EXPECT_EQ(BodyMassBox(), "5");
}

}  // namespace
}  // namespace vand
