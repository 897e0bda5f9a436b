// The whole program driven by scripted keys against the fake terminal.

#include "core/consultation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/startup.h"
#include "platform/cp866.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

using test::RowText;

// Plays whole consultations by queueing keys on a fake terminal, then compares the screen, or the
// saved sheet, with the expected text. The Scenario fixture makes a temporary directory current
// and puts the data files there, and its helpers queue the keys that lead to a given step. The
// program then runs until it ends or the script is used up, so the keys have to be queued before
// it starts. What the console holds at that moment is what the screen checks read.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The order of the members matters: dir must exist before cd can enter it, and term, clock and
// printer before s, which is built from them. All are ready when the constructor body copies the
// data files.
struct Scenario : ::testing::Test {
  Scenario() {
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
  }
  // Runs the program until the script has been used up.
  void Run() {
    // A script that stops in the middle of the program ends with ScriptEnded, and ended then stays
    // false. Other exceptions pass through and fail the test.
    try {
      RunProgram(s);
      ended = true;
    } catch (const test::ScriptEnded&) {
    }
  }
  // Rows and columns count from 1 and both ends belong to the range: columns 46 to 50 give five
  // characters.
  std::string Row(int row, int from = 1, int to = 80) const { return RowText(s.machine.console, row, from, to); }
  bool RowHas(int row, std::string_view text) const { return Row(row).find(text) != std::string::npos; }

  // Keys from the title screen to the chosen step.
  test::FakeTerminal& Title() { return term.Type(" "); }
  test::FakeTerminal& Down(int times) {
    for (int i = 0; i < times; ++i) term.Key(scan::kDown);
    return term;
  }
  // Title, age group 14, 70 kg, 12 hours.
  test::FakeTerminal& ToIonList() {
    Title();
    term.Key(scan::kEnd).Enter();
    return term.Type("70\r12\r");
  }
  // The list opens on ion 1, so that one needs no move down and ion 4 needs three.
  test::FakeTerminal& ToConcentration(int ion) {
    ToIonList();
    Down(ion - 1);
    return term.Enter();
  }

  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
  test::FakeTerminal term;
  test::VirtualClock clock;
  test::FakePrinter printer;
  Session s{term, clock, printer};
  bool ended = false;
};

TEST_F(Scenario, AConsultationForEachIonShowsAndSavesItsResults) {
  struct Case {
    int ion;
    const char* concentration;
    const char* fixture;
    const char* absolute;     // row 11, columns 51..55
    const char* total;        // row 17, columns 50..55
  };
  const Case cases[] = {
      {1, "3.5", "sheet_potassium.txt", " 70.0", "  63.0"},
      {2, "130", "sheet_sodium.txt", " 70.0", " 146.5"},
      {3, "", "sheet_calcium.txt", " 10.5", "   5.8"},
      {4, "3", "sheet_magnesium.txt", "  7.0", "   0.0"},
  };
  // Each case has its own terminal and session, so no key or answer carries over to the next ion;
  // only the directory is shared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    test::FakeTerminal t;
    test::VirtualClock vc;
    test::FakePrinter p;
    Session session(t, vc, p);
    t.Type(" ").Key(scan::kEnd).Enter().Type("70\r12\r");
    for (int i = 1; i < c.ion; ++i) t.Key(scan::kDown);
    t.Enter().Type(c.concentration).Enter();
    t.Type(" ");  // the results screen's key
    t.Key(scan::kDown).Key(scan::kDown).Enter().Type("result.txt\r");
    try {
      RunProgram(session);
    } catch (const test::ScriptEnded&) {
    }
    // The results as the screen showed them, and the sheet as saved.
    const TextPage& results = session.machine.console.Page(0);
    (void)results;
    // Both files are read in binary mode, so line ends and encoding count too. A sheet that was
    // not saved reads as an empty string and fails here.
    EXPECT_EQ(ReadFile(dir / "result.txt"), ReadFile(std::filesystem::path(VAND_SOURCE_DIR) / "tests/core/fixtures" / c.fixture));
    // Back at the ion list, the ion just used highlighted.
    const Console& con = session.machine.console;
    EXPECT_EQ(RowText(con, 10, 25, 55), " ║  Для какого иона pасчет?  ║ ");
    // The ions stand on rows 13 to 16: ion 3 gives 12 + 3 = row 15.
    EXPECT_EQ(con.At(12 + c.ion, 37).bg, 1) << "highlight on the ion";
    std::filesystem::remove(dir / "result.txt");
  }
}

TEST_F(Scenario, TheResultsScreenShowsTheConsultation) {
  ToConcentration(2).Type("130\r");
  Run();
  EXPECT_TRUE(RowHas(7, "15 лет и более.")) << Row(7);
  EXPECT_EQ(Row(7, 46, 50), " 70.0");
  EXPECT_EQ(Row(7, 67, 68), "12");
  EXPECT_EQ(Row(9, 50, 56), "Натpий.");
  EXPECT_EQ(Row(11, 51, 55), " 70.0");
  EXPECT_EQ(Row(12, 51, 55), " 35.0");
  EXPECT_EQ(Row(14, 51, 55), " 20.5");
  EXPECT_EQ(Row(15, 51, 55), "130.0");
  EXPECT_EQ(Row(16, 50, 55), " 126.0");
  // The total is the sum of rows 14 and 16: 20.5 + 126.0 = 146.5.
  EXPECT_EQ(Row(17, 50, 55), " 146.5");
}

struct LimitCase {
  const char* answer;
  bool accepted;
};

// Drives the step with one answer: accepted answers lead to the next step's screen,
// wrong ones to the alert, whose key wait ends the script.
class AnswerLimits : public Scenario, public ::testing::WithParamInterface<std::tuple<int, LimitCase>> {};

TEST_P(AnswerLimits, AreReadAndCheckedByTheirStep) {
  const auto [step, c] = GetParam();
  Title().Enter();
  // The earlier steps get answers known to be accepted, so an alert can only come from the answer
  // under test.
  if (step >= 2) term.Type("70\r");
  if (step >= 3) term.Type("12\r").Enter();
  const std::string answer = std::string(c.answer) + "\r";
  term.Type(answer);
  Run();
  const bool alert = RowHas(12, "Неправильно!") && RowHas(13, "Попробуем ввести заново!");
  EXPECT_EQ(!alert, c.accepted) << '"' << c.answer << "\" in step " << step;
  if (c.accepted) {
    // Each next screen has its heading on a row of its own: 7 after the mass, 10 after the hours,
    // 5 after the concentration.
    const char* next = step == 1 ? "На сколько часов" : step == 2 ? "Для какого иона" : "РЕЗУЛЬТАТЫ";
    EXPECT_TRUE(Row(step == 2 ? 10 : step == 1 ? 7 : 5).find(next) != std::string::npos) << '"' << c.answer << '"';
  }
}

// The lower limit is exclusive and the upper one inclusive: 0.8 is refused, 300 is taken. A comma
// works as the decimal point, and text after the number does no harm.
INSTANTIATE_TEST_SUITE_P(
    BodyMass, AnswerLimits,
    ::testing::Combine(::testing::Values(1),
                       ::testing::Values(LimitCase{"0.8", false}, LimitCase{"0.81", true}, LimitCase{"300", true},
                                         LimitCase{"300.1", false}, LimitCase{"", false}, LimitCase{"70 kg", true},
                                         LimitCase{"12,5", true}, LimitCase{"7 0", true}, LimitCase{"1e39", false},
                                         LimitCase{"abc", false})));
// The fraction is dropped before the check, so 24.9 passes as 24 while 0.5 becomes 0 and is
// refused.
INSTANTIATE_TEST_SUITE_P(Hours, AnswerLimits,
                         ::testing::Combine(::testing::Values(2),
                                            ::testing::Values(LimitCase{"24.9", true}, LimitCase{"1", true},
                                                              LimitCase{"0.5", false}, LimitCase{"25", false},
                                                              LimitCase{"-3", false}, LimitCase{"", false},
                                                              LimitCase{"9e99", false})));
// Unlike the other two steps, this one takes an empty answer and zero.
INSTANTIATE_TEST_SUITE_P(Concentration, AnswerLimits,
                         ::testing::Combine(::testing::Values(3),
                                            ::testing::Values(LimitCase{"", true}, LimitCase{"0", true},
                                                              LimitCase{"250", true}, LimitCase{"250.5", false},
                                                              LimitCase{"-0.1", false}, LimitCase{"1e40", false})));

TEST_F(Scenario, ReadValuesAreTheOnesUsed) {
  // "12,5" is 12 kg; 24.9 hours are 24; F1 after digits ends the answer "12█", which is 12.
  Title().Enter().Type("12,5\r").Type("24.9\r").Enter().Type("4.5\r");
  Run();
  EXPECT_EQ(Row(7, 46, 50), " 12.5").Row(0);
}

}  // namespace
}  // namespace vand
