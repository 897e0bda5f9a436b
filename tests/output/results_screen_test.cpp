#include "output/results_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/fixture_file.h"
#include "support/fake_machine.h"
#include "text/cp866.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {
namespace {

using test::Consultation;
using test::SodiumWithConcentration;
using test::PotassiumWithoutConcentration;

using test::FixtureLines;
using test::RowText;

// The first and last row and column of the box, counted from 1 and inclusive: 17 rows of 72
// columns, the blank margins among them.
constexpr int kFirstRow = 4, kLastRow = 20, kLeft = 5, kRight = 76;

using Shown = test::FakeMachine;

void Show(Shown& s, const Consultation& c) {
  // The key has to be scripted first, because ShowResults does not return until one ends its wait.
  s.term.Type("x");
  ShowResults(s.m, c.norms, c.input, c.result);
}

void ExpectBox(const Console& console, const std::vector<std::string>& rows) {
  // Guards the indexing below: screen row 4 is compared with rows[0] and row 20 with rows[16]. On
  // failure it leaves this helper only, not the test that called it.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLastRow - kFirstRow + 1));
  for (int r = kFirstRow; r <= kLastRow; ++r)
    EXPECT_EQ(RowText(console, r, kLeft, kRight), rows[r - kFirstRow]) << "row " << r;
}

// The box is yellow on blue throughout; the caution lines from row 21 on are white on
// red from column 2 to 79; every other cell is the main screen's.
void ExpectColoursAndSurroundings(const Console& console, const std::vector<std::string>& cautions = {}) {
  // A second machine with nothing but the main screen drawn supplies the expected cells outside
  // the box and the cautions.
  Shown bare;
  DrawMainScreen(bare.m);
  for (std::size_t i = 0; i < cautions.size(); ++i) {
    std::string line = cautions[i];
    // Only the beginning of the row is compared, since the red strip runs on to column 79 after
    // the text ends.
    EXPECT_EQ(RowText(console, 21 + static_cast<int>(i), 2, 79).substr(0, line.size()), line);
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& cell = console.At(r, col);
      // With no cautions this condition never holds, so the rows from 21 on must equal the main
      // screen. Two cautions claim rows 21 and 22.
      if (r >= 21 && r < 21 + static_cast<int>(cautions.size()) && col >= 2 && col <= 79) {
        ASSERT_EQ(cell.fg, 15) << r << "," << col;
        ASSERT_EQ(cell.bg, 4) << r << "," << col;
      } else if (r >= kFirstRow && r <= kLastRow && col >= kLeft && col <= kRight) {
        ASSERT_EQ(cell.fg, 14) << r << "," << col;
        ASSERT_EQ(cell.bg, 1) << r << "," << col;
      } else {
        ASSERT_EQ(cell, bare.m.console.At(r, col)) << r << "," << col;
      }
    }
  }
}

TEST(ShowResults, BoxWithConcentration) {
  Shown s;
  Show(s, SodiumWithConcentration());
  ExpectBox(s.m.console, FixtureLines("screen_with_concentration.txt"));
  // Sodium above its normal range: the caution stands beside the box.
  ExpectColoursAndSurroundings(s.m.console,
                               {"Натрий выше нормы (>145 ммоль/л): 10% NaCl противопоказан; дефицит воды 1.6 л"});
  // The box was on the terminal while the key was awaited, and the key ended the wait.
  EXPECT_EQ(s.term.lastText, s.m.console.Page(0));
  EXPECT_TRUE(s.term.ScriptDone());
}

TEST(ShowResults, BoxWithoutConcentration) {
  Shown s;
  Show(s, PotassiumWithoutConcentration());
  ExpectBox(s.m.console, FixtureLines("screen_without_concentration.txt"));
  ExpectColoursAndSurroundings(s.m.console, {"KCl только разведенным: от 2 мл в вену (1.6 мл/ч, 1 ч), от 1 мл в ЦВК"});
}

TEST(ShowResults, CautionsUnderTheBoxInTheirOrder) {
  Consultation c;
  c.input = {13, 70, 1, kIonPotassium, 2.0f};
  c.norms.At(kIonPotassium, 13) = 24.0f;  // 70 mmol/h
  c.result = ComputeDose(c.input, c.norms);
  Shown s;
  Show(s, c);
  ExpectColoursAndSurroundings(s.m.console,
                               {"Калий: 70.0 ммоль/ч (>10): вводить не менее 7 ч, только разведенным",
                                "Калий 2.0 ммоль/л (<2.5): непрерывный мониторинг ЭКГ; проверить, восполнить Mg",
                                "KCl только разведенным: от 1750 мл в вену (250.0 мл/ч, 7 ч), от 875 мл в ЦВК"});
  EXPECT_EQ(RowText(s.m.console, 17, 50, 55), "  70.0");  // the total still shown as computed
}

TEST(ShowResults, OfMoreCautionsThanRowsTheLastRowCountsTheRest) {
  std::vector<Caution> cautions;
  for (int i = 1; i <= 9; ++i)
    cautions.push_back(Caution{CautionRule{}, "made-up", CautionLevel::Advice, {},
                               std::string("Предостережение "_cp) + std::to_string(i), "test"});
  struct Case {
    std::size_t held;
    std::vector<std::string> rows;  // UTF-8
  };
  const Case cases[] = {
      {0, {}},
      {4, {"Предостережение 1", "Предостережение 2", "Предостережение 3", "Предостережение 4"}},
      {5, {"Предостережение 1", "Предостережение 2", "Предостережение 3",
           "Еще предостережений: 2 - все они на листе результатов (печать, файл)"}},
      {9, {"Предостережение 1", "Предостережение 2", "Предостережение 3",
           "Еще предостережений: 6 - все они на листе результатов (печать, файл)"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> rows =
        CautionRowsText(std::vector<Caution>(cautions.begin(), cautions.begin() + static_cast<long>(c.held)));
    ASSERT_EQ(rows.size(), c.rows.size()) << c.held;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(Cp866ToUtf8(rows[i]), c.rows[i]) << c.held;
      EXPECT_LE(rows[i].size(), kCautionWidth);
    }
  }
}

TEST(ShowResults, SolutionRowOfEachIon) {
  // Many of these words are spelled with the Latin letter p in place of the Cyrillic one, so a
  // retyped line may look the same and still not match.
  const char* const expected[] = {
      " ║  Пpименяемый pаствоp электpолита        : 7.5% p-p хлоpида калия.  ║ ",
      " ║  Пpименяемый pаствоp электpолита        : 10% p-p хлоpида натpия.  ║ ",
      " ║  Пpименяемый pаствоp электpолита        : 10% p-p хлоpида кальция. ║ ",
      " ║  Пpименяемый pаствоp электpолита        : 25% p-p сульфата магния. ║ ",
  };
  // Padded to nine characters, the width of columns 50 to 58, so that the cells after a shorter
  // name are checked to be blank.
  const char* const names[] = {"Калий.   ", "Натpий.  ", "Кальций. ", "Магний.  "};
  for (int ion = 1; ion <= kIonCount; ++ion) {
    Consultation c = SodiumWithConcentration();
    // Ions are numbered from 1, hence ion - 1 in the arrays. The result stays that of the sodium
    // consultation, so only the rows naming the ion and its solution are compared.
    c.input.ion = ion;
    Shown s;
    Show(s, c);
    EXPECT_EQ(RowText(s.m.console, 13, kLeft, kRight), expected[ion - 1]) << "ion " << ion;
    EXPECT_EQ(RowText(s.m.console, 9, 50, 58), names[ion - 1]) << "ion " << ion;
  }
}

TEST(ShowResults, WideValueStartsAtItsColumnAndCoversTheUnit) {
  Consultation c = SodiumWithConcentration();
  c.result.absoluteRequirement = 1234.5f;
  Shown s;
  Show(s, c);
  std::vector<std::string> rows = FixtureLines("screen_with_concentration.txt");
  // Replaces the eighth fixture line, box row 11, while all the others must stay unchanged. The %
  // marks a number too wide for its field.
  rows[11 - kFirstRow] = " ║  Абсолютная суточная физ.потpебность    :  %1234.5моль.            ║ ";
  ExpectBox(s.m.console, rows);
}

TEST(ShowResults, FunctionKeyEndsTheWaitAndLeavesNothingPending) {
  Shown s;
  SetKeyMarkers(s.m.console, true);  // as the last prompt box left them
  s.term.F(1).Type("y");
  // Show is not used, as it would script a key of its own. Were any part of F1 left in the queue,
  // TakeKey would return that part and not the y.
  const Consultation c = PotassiumWithoutConcentration();
  ShowResults(s.m, c.norms, c.input, c.result);
  EXPECT_EQ(s.m.console.TakeKey(), Key::Character('y'));
}

}  // namespace
}  // namespace vand
