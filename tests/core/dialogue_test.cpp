// The whole program driven by scripted keys against the fake terminal: each case plays
// a script from the title screen and looks at what the program left on the screen and
// on disk when the script ran out.

#include "core/dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/startup.h"
#include "text/cp866.h"
#include "platform/files.h"
#include "platform/posix/lp_printer.h"
#include "support/fakes.h"
#include "support/fixtures.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

using Script = std::function<void(test::FakeTerminal&)>;

std::string Fixture(const char* name) { return test::FixtureBytes("core", name); }

struct Outcome {
  TextPage screen{};
  DisplayMode mode = DisplayMode::Text;
  ListViewState list;
  int bells = 0;
  bool ended = false;  // the program ended by itself
  std::vector<std::string> titles;
  std::vector<std::string> printed;
  TextPage screenWhilePrinting{};
  Clock::Duration elapsed{0};  // on the virtual clock

  std::string Row(int row, int from = 1, int to = 80) const { return test::RowText(screen, row, from, to); }
  bool Has(int row, std::string_view text) const { return Row(row).find(text) != std::string::npos; }
  const Cell& At(int row, int col) const { return screen[(row - 1) * kColumns + col - 1]; }
};

// Keys that lead from the title screen to a step: age group 14, 70 kg, 12 hours.
void ToIonList(test::FakeTerminal& t) { t.Type(" ").Key(scan::kEnd).Enter().Type("70\r12\r"); }
void ToConcentration(test::FakeTerminal& t, int ion) {
  ToIonList(t);
  for (int i = 1; i < ion; ++i) t.Key(scan::kDown);
  t.Enter();
}
// Sodium at 130 mmol/l, through the results screen to the output list.
void ToOutputList(test::FakeTerminal& t) {
  ToConcentration(t, 2);
  t.Type("130\r").Type(" ");
}
void ToFileName(test::FakeTerminal& t) {
  ToOutputList(t);
  t.Key(scan::kDown).Key(scan::kDown).Enter();
}

struct Scenario : ::testing::Test {
  Scenario() {
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
  }
  Outcome Play(const Script& script, PrintOutcome printing = PrintOutcome::Printed, Printer* realPrinter = nullptr) {
    return PlayWithReason(script, printing, "", realPrinter);
  }
  Outcome PlayWithReason(const Script& script, PrintOutcome printing, const std::string& reason,
                         Printer* realPrinter = nullptr) {
    test::FakeTerminal term;
    test::VirtualClock clock;
    test::FakePrinter printer;
    printer.outcome = printing;
    printer.reason = reason;
    Outcome out;
    printer.whilePrinting = [&] { out.screenWhilePrinting = term.lastText; };
    Session s(term, clock, realPrinter != nullptr ? *realPrinter : printer);
    script(term);
    try {
      RunProgram(s);
      out.ended = true;
    } catch (const test::ScriptEnded&) {
    }
    out.screen = s.state.console.Page(0);
    out.mode = s.state.console.Mode();
    out.list = s.state.list;
    out.bells = term.bells;
    out.titles = printer.titles;
    out.printed = printer.printed;
    out.elapsed = clock.now;
    return out;
  }
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
};

TEST_F(Scenario, AConsultationForEachIonIsShownAndSaved) {
  struct Case {
    int ion;
    const char* concentration;
    const char* fixture;
    const char* deficit;  // row 16 as shown
    const char* total;    // row 17, columns 50..55
    std::vector<std::string> cautions;  // the lines under the sheet's frame, UTF-8
  };
  const Case cases[] = {
      {1, "3.5", "sheet_potassium.txt", " ║  Дефицит иона в оpганизме               :   14.0 мл.", "  49.0",
       {"ОСТОРОЖНО:", "Калий в норме (3.5-5.0): дефицита нет, вводить только потребность 35.0 мл",
        "KCl только разведенным: от 1225 мл в вену (102.0 мл/ч, 12 ч), от 613 мл в ЦВК"}},
      // sheet_sodium.txt, the sheet the other tests save, carries its caution block already.
      {2, "130", "sheet_sodium.txt", " ║  Дефицит иона в оpганизме               :  126.0 мл.", " 146.5", {}},
      {3, "", "sheet_calcium.txt", " ║  Дефицит иона в оpганизме               :  не pасчитывался.", "   5.8",
       {"ОСТОРОЖНО:", "Кальций 5.3 ммоль = 11.5 мл 10% CaCl2·6H2O или 7.7 мл 10% CaCl2·2H2O"}},
      {4, "3", "sheet_magnesium.txt", " ║  Дефицит иона в оpганизме               :   -1.8 мл.", "  -0.1",
       {"ОСТОРОЖНО:", "Магний выше нормы (>1.0 ммоль/л): раствор магния не вводить"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Outcome results = Play([&](test::FakeTerminal& t) {
      ToConcentration(t, c.ion);
      t.Type(c.concentration).Enter();
    });
    EXPECT_EQ(results.Row(16).find(c.deficit), 4u) << results.Row(16);
    EXPECT_EQ(results.Row(17, 50, 55), c.total);

    const Outcome saved = Play([&](test::FakeTerminal& t) {
      ToConcentration(t, c.ion);
      t.Type(c.concentration).Enter().Type(" ").Key(scan::kDown).Key(scan::kDown).Enter().Type("result.txt\r");
    });
    std::string sheet = Fixture(c.fixture);
    for (const std::string& line : c.cautions) sheet += Utf8ToCp866(line).value() + "\r\n";
    EXPECT_EQ(dir.Read("result.txt"), sheet);
    // Back at the ion list, with the ion just used highlighted.
    EXPECT_TRUE(saved.Has(10, "Для какого иона pасчет?"));
    EXPECT_EQ(saved.At(12 + c.ion, 37).bg, 1);
    std::filesystem::remove(dir / "result.txt");
  }
}

struct LimitCase {
  int step;  // 1 body mass, 2 hours, 3 concentration
  const char* answer;
  bool accepted;
};

TEST_F(Scenario, AnswersAreReadAndCheckedByTheirStep) {
  const LimitCase cases[] = {
      {1, "0.8", false},  {1, "0.81", true},  {1, "300", true},    {1, "300.1", false}, {1, "", false},
      {1, "70 kg", true}, {1, "12,5", true},  {1, "7 0", true},    {1, "1e39", false},  {1, "abc", false},
      {2, "24.9", true},  {2, "1", true},     {2, "0.5", false},   {2, "25", false},    {2, "-3", false},
      {2, "", false},     {2, "9e99", false}, {3, "", true},       {3, "0", true},      {3, "250", true},
      {3, "250.5", false}, {3, "-0.1", false}, {3, "1e40", false}, {3, "250,5", false}, {1, "0,8", false},
      {1, "0,81", true},
  };
  for (const LimitCase& c : cases) {
    const Outcome out = Play([&](test::FakeTerminal& t) {
      t.Type(" ").Enter();
      if (c.step >= 2) t.Type("70\r");
      if (c.step >= 3) t.Type("12\r").Enter();
      t.Type(c.answer).Enter();
    });
    const bool alert = out.Has(12, "Неправильно!") && out.Has(13, "Попробуем ввести заново!");
    EXPECT_EQ(!alert, c.accepted) << '"' << c.answer << "\" in step " << c.step;
    if (c.accepted) {
      const bool next = c.step == 1 ? out.Has(7, "На сколько часов") : c.step == 2 ? out.Has(10, "Для какого иона")
                                                                                  : out.Has(5, "РЕЗУЛЬТАТЫ");
      EXPECT_TRUE(next) << '"' << c.answer << "\" in step " << c.step;
    }
  }
}

TEST_F(Scenario, AnswersAreTakenAsRead) {
  // "12,5" is 12.5 kg; 24.9 hours are 24; F1 after digits is no help key: "7█" is 7.
  const Outcome out = Play([](test::FakeTerminal& t) { t.Type(" ").Enter().Type("12,5\r24.9\r").Enter().Type("7").F(1); });
  EXPECT_EQ(out.Row(7, 46, 50), " 12.5");
  EXPECT_EQ(out.Row(7, 67, 68), "24");
  EXPECT_EQ(out.Row(15, 51, 55), "  7.0");
}

TEST_F(Scenario, F10StepsBackToTheAgeListWithItsFirstItem) {
  auto back = [](int times) {
    return [times](test::FakeTerminal& t) {
      ToConcentration(t, 3);
      for (int i = 0; i < times; ++i) t.F(10);
    };
  };
  const Outcome ion = Play(back(1));
  EXPECT_TRUE(ion.Has(10, "Для какого иона pасчет?"));
  EXPECT_EQ(ion.At(15, 37).bg, 1);  // calcium, the ion chosen last
  const Outcome hours = Play(back(2));
  EXPECT_TRUE(hours.Has(7, "На сколько часов от суток пpоводится pасчет?"));
  EXPECT_EQ(hours.Row(7, 57, 59), "   ");  // asked from an empty line
  const Outcome mass = Play(back(3));
  EXPECT_TRUE(mass.Has(7, "Введите массу тела больного, в кг?"));
  const Outcome ages = Play(back(4));
  EXPECT_TRUE(ages.Has(6, "Выбеpите возpаст"));
  EXPECT_EQ(ages.At(9, 34).bg, 1);  // the first item highlighted
  EXPECT_EQ(ages.At(22, 34).bg, 7);
  const Outcome leave = Play([&](test::FakeTerminal& t) {
    back(4)(t);
    t.F(10).Idle(1000).Type("x");  // the closing drawing takes keys typed while it draws
  });
  EXPECT_TRUE(leave.ended);
  EXPECT_EQ(leave.mode, DisplayMode::Graphics);
}

TEST_F(Scenario, EscLeavesFromTheIonList) {
  const Outcome out = Play([](test::FakeTerminal& t) {
    ToIonList(t);
    t.Esc().Idle(1000).Type("x");
  });
  EXPECT_TRUE(out.ended);
}

TEST_F(Scenario, ListsBeepAtKeysTheyDoNotUse) {
  const Outcome out = Play([](test::FakeTerminal& t) { t.Type(" a5").Key(scan::kLeft).Key(scan::F(5)); });
  EXPECT_EQ(out.bells, 4);
  EXPECT_EQ(out.At(9, 34).bg, 1);  // the highlight did not move
}

TEST_F(Scenario, AfterTheOutputTheNextIonKeepsThePatient) {
  const Outcome out = Play([](test::FakeTerminal& t) {
    ToOutputList(t);
    t.Enter();                                          // no output
    t.Key(scan::kDown).Enter().Type("2.0\r");           // then calcium at 2.0 mmol/l
  });
  EXPECT_EQ(out.Row(9, 50, 57), "Кальций.");
  EXPECT_EQ(out.Row(7, 46, 50), " 70.0");
  EXPECT_EQ(out.Row(7, 67, 68), "12");
  EXPECT_TRUE(out.Has(7, "15 лет и более."));
}

// F1 in each step opens the step's own topic; Esc brings the step back as it was.
TEST_F(Scenario, HelpInEveryStepShowsItsTopicAndComesBack) {
  struct Step {
    const char* name;
    int firstRecord;
    Script reach;
    bool list = true;  // the file-name prompt has no list to keep
  };
  const Step steps[] = {
      {"age list", 2, [](test::FakeTerminal& t) { t.Type(" ").Key(scan::kDown); }},
      {"body mass", 55, [](test::FakeTerminal& t) { t.Type(" ").Enter(); }},
      {"hours", 108, [](test::FakeTerminal& t) { t.Type(" ").Enter().Type("70\r"); }},
      {"ion list", 162, [](test::FakeTerminal& t) { ToIonList(t), t.Key(scan::kDown); }},
      {"concentration", 219, [](test::FakeTerminal& t) { ToConcentration(t, 1); }},
      {"output list", 278, [](test::FakeTerminal& t) { ToOutputList(t), t.Key(scan::kDown); }},
      {"file name", 341, [](test::FakeTerminal& t) { ToFileName(t); }, false},
  };
  const std::string file = dir.Read("valthelp.dat");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Outcome before = Play(step.reach);
    const Outcome help = Play([&](test::FakeTerminal& t) { step.reach(t), t.F(1); });
    EXPECT_EQ(help.Row(6, 6, 74), Cp866ToUtf8(std::string_view(file).substr((step.firstRecord - 1) * 71, 69)));
    const Outcome after = Play([&](test::FakeTerminal& t) { step.reach(t), t.F(1).Esc(); });
    EXPECT_EQ(after.screen, before.screen);
    if (step.list) {
      EXPECT_EQ(after.list.firstShown, before.list.firstShown);
      EXPECT_EQ(after.list.selected, before.list.selected);
    }
  }
}

// After the help a list goes on from where it was: the next move and the choice are the
// ones it would have made had the help not been opened, in its own window.
TEST_F(Scenario, AListMovesOnAfterTheHelpAsIfItHadNotBeenOpened) {
  const Script lists[] = {
      [](test::FakeTerminal& t) { t.Type(" ").Key(scan::kEnd); },
      [](test::FakeTerminal& t) { ToIonList(t), t.Key(scan::kDown).Key(scan::kDown); },
      [](test::FakeTerminal& t) { ToOutputList(t), t.Key(scan::kDown); },
  };
  for (const Script& reach : lists) {
    const Outcome direct = Play([&](test::FakeTerminal& t) { reach(t), t.Key(scan::kUp); });
    const Outcome viaHelp = Play([&](test::FakeTerminal& t) { reach(t), t.F(1).Esc().Key(scan::kUp); });
    EXPECT_EQ(viaHelp.screen, direct.screen);
    const Outcome chosen = Play([&](test::FakeTerminal& t) { reach(t), t.Key(scan::kUp).Enter(); });
    const Outcome chosenViaHelp = Play([&](test::FakeTerminal& t) { reach(t), t.F(1).Esc().Key(scan::kUp).Enter(); });
    EXPECT_EQ(chosenViaHelp.screen, chosen.screen);
  }
}

TEST_F(Scenario, SaverAndCalculatorFromAPromptAndFromAList) {
  const Outcome saver = Play([](test::FakeTerminal& t) { t.Type(" ").Enter().F(2); });
  int stars = 0;
  for (const Cell& cell : saver.screen) stars += cell.ch == '*';
  EXPECT_GT(stars, 30);
  // Back from the saver the prompt asks again: 75 is the body mass.
  const Outcome mass = Play([](test::FakeTerminal& t) { t.Type(" ").Enter().F(2).Type("q75\r"); });
  EXPECT_TRUE(mass.Has(7, "На сколько часов"));
  const Outcome calculator = Play([](test::FakeTerminal& t) { t.Type(" ").Key(scan::kDown).F(3).Type("2+3\r"); });
  EXPECT_TRUE(calculator.Has(20, "КАЛЬКУЛЯТОР"));
  EXPECT_EQ(calculator.Row(22, 57, 72), "        5.000000");
  const Outcome list = Play([](test::FakeTerminal& t) { t.Type(" ").Key(scan::kDown).F(3).Esc(); });
  EXPECT_TRUE(list.Has(6, "Выбеpите возpаст"));
  EXPECT_FALSE(list.Has(20, "КАЛЬКУЛЯТОР"));
  EXPECT_EQ(list.At(10, 34).bg, 1);  // still the second item
}

TEST_F(Scenario, PrintingHandsTheSheetOverUnderTheWaitBoxAndWritesNoFile) {
  const Outcome out = Play([](test::FakeTerminal& t) { ToOutputList(t), t.Key(scan::kDown).Enter(); });
  ASSERT_EQ(out.printed.size(), 1u);
  EXPECT_EQ(out.printed[0], Fixture("sheet_sodium.txt"));
  EXPECT_EQ(out.titles[0], "Вандорисема: Натpий"_cp);
  EXPECT_EQ(test::RowText(out.screenWhilePrinting, 13, 22, 58), " ║      Печатается документ...     ║ ");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // baza.dat, valthelp.dat
  EXPECT_TRUE(out.Has(10, "Для какого иона pасчет?"));
}

// The closest explanation, with what the spooler said beneath it on row 24; then a key
// brings back the output list over the same results, as if the list had just been entered.
// A print that may or may not have gone through is said so, never called a fault.
TEST_F(Scenario, APrintThatDidNotGoThroughIsExplainedWithTheSpoolersWordsAndTheResultsStay) {
  const Outcome list = Play([](test::FakeTerminal& t) { ToOutputList(t); });
  struct Case {
    PrintOutcome outcome;
    std::string reason;  // CP866
    const char* english;
    const char* row24;
  };
  const std::string missing = "lp: Error - The printer or class does not exist.";
  const Case cases[] = {
      {PrintOutcome::NotStarted, "lp: No such file or directory", "Device unavailable", "lp: No such file or directory"},
      {PrintOutcome::Unavailable, missing, "Device unavailable", missing.c_str()},
      {PrintOutcome::NoAnswer, "lp: Error - scheduler not responding.", "Device timeout",
       "lp: Error - scheduler not responding."},
      {PrintOutcome::Forbidden, "lp: Error - Forbidden", "Permission denied", "lp: Error - Forbidden"},
      {PrintOutcome::Failed, "", "Device fault", ""},
      {PrintOutcome::Unknown, "", "Print not confirmed", "Посмотрите на принтер, прежде чем печатать снова"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    const auto print = [](test::FakeTerminal& t) { ToOutputList(t), t.Key(scan::kDown).Enter(); };
    const auto play = [&](const Script& script) { return PlayWithReason(script, c.outcome, c.reason); };
    const Outcome box = play(print);
    EXPECT_TRUE(box.Has(12, c.english)) << box.Row(12);
    const std::string row24 = box.Row(24);
    if (*c.row24 == '\0') {
      EXPECT_EQ(row24, list.Row(24));  // nothing said, nothing written
    } else {
      const std::size_t from = row24.find_first_not_of(' '), to = row24.find_last_not_of(' ');
      EXPECT_EQ(row24.substr(from, to - from + 1), c.row24) << row24;
      EXPECT_EQ(box.At(24, 1).bg, 12);  // in the box's colours, across the row
    }
    const Outcome after = play([&](test::FakeTerminal& t) { print(t), t.Type("k"); });
    EXPECT_FALSE(after.Has(12, c.english));
    EXPECT_EQ(after.screen, list.screen);
  }
}

// An lp that never ends: Esc gives the print up and the output list comes straight back;
// left alone, it is given up after a minute and explained as a device timeout. The
// results stay either way.
TEST_F(Scenario, APrintThatNeverEndsIsGivenUpByEscOrAfterAMinute) {
  const std::string previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", test::StandInLp(dir, "exec /bin/sleep 1000\n").c_str(), 1);
  LpPrinter lp(PrintMode::Raw, [] { return 0; });
  const Outcome list = Play([](test::FakeTerminal& t) { ToOutputList(t); });
  const auto print = [](test::FakeTerminal& t) { ToOutputList(t), t.Key(scan::kDown).Enter(); };

  const Outcome escaped = Play([&](test::FakeTerminal& t) { print(t), t.Idle(2000).Esc(); }, PrintOutcome::Printed, &lp);
  EXPECT_EQ(escaped.screen, list.screen);
  EXPECT_LT(escaped.elapsed, list.elapsed + std::chrono::seconds(3));

  const Outcome timedOut = Play(print, PrintOutcome::Printed, &lp);
  EXPECT_TRUE(timedOut.Has(12, "Device timeout")) << timedOut.Row(12);
  EXPECT_GE(timedOut.elapsed, list.elapsed + std::chrono::seconds(60));
  EXPECT_LT(timedOut.elapsed, list.elapsed + std::chrono::seconds(61));
  const Outcome after = Play([&](test::FakeTerminal& t) { print(t), t.Idle(61'000).Type("k"); }, PrintOutcome::Printed, &lp);
  EXPECT_EQ(after.screen, list.screen);
  setenv("PATH", previousPath.c_str(), 1);
}

TEST_F(Scenario, FileNameRules) {
  struct Case {
    const char* name;
    bool saved;
  };
  for (const Case& c : {Case{"abcdefgh.txt", true}, Case{"abcdefghi.txt", false}, Case{"", false},
                        Case{"отчет.txt", true}}) {
    const Outcome out = Play([&](test::FakeTerminal& t) {
      ToFileName(t);
      t.Type(*Utf8ToCp866(c.name)).Enter();
    });
    EXPECT_EQ(out.Has(12, "Неправильно!"), !c.saved) << c.name;
    if (c.saved) {
      EXPECT_EQ(dir.Read(c.name), Fixture("sheet_sodium.txt")) << c.name;  // the name in UTF-8
    }
  }
}

TEST_F(Scenario, F10GivesUpSavingAndAnExistingFileIsReplaced) {
  dir.Write("old.txt", "previous results");
  const Outcome givenUp = Play([](test::FakeTerminal& t) { ToFileName(t), t.F(10); });
  EXPECT_EQ(dir.Read("old.txt"), "previous results");
  EXPECT_TRUE(givenUp.Has(10, "Для какого иона pасчет?"));
  Play([](test::FakeTerminal& t) { ToFileName(t), t.Type("old.txt\r"); });
  EXPECT_EQ(dir.Read("old.txt"), Fixture("sheet_sodium.txt"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 3);  // baza.dat, valthelp.dat, old.txt: no temporary file left
}

// A name that comes to reach the norms after it was accepted (a link made meanwhile, here
// through the file layer's seam) is wrong input all the same: the alert, and the name is
// asked for again.
TEST_F(Scenario, ANameThatReachesTheNormsWhenWrittenIsAskedForAgain) {
  const std::string norms = dir.Read("baza.dat");
  bool swapped = false;
  sys::SetBeforeWriteHook([&] {
    if (swapped) return;
    swapped = true;
    std::filesystem::create_symlink("baza.dat", "res.txt");
  });
  const Outcome alert = Play([](test::FakeTerminal& t) { ToFileName(t), t.Type("res.txt\r"); });
  EXPECT_TRUE(alert.Has(12, "Неправильно!")) << alert.Row(12);
  std::filesystem::remove("res.txt");
  swapped = false;
  const Outcome again = Play([](test::FakeTerminal& t) { ToFileName(t), t.Type("res.txt\r").Type(" ").Type("ok.txt\r"); });
  sys::SetBeforeWriteHook(nullptr);
  EXPECT_EQ(dir.Read("baza.dat"), norms);
  EXPECT_EQ(dir.Read("ok.txt"), Fixture("sheet_sodium.txt"));
  EXPECT_TRUE(again.Has(10, "Для какого иона pасчет?"));
}

}  // namespace
}  // namespace vand
