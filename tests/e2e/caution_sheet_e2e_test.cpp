// The cautions on paper: a consultation of each kind typed into the real program, saved
// and then printed through a stand-in lp. The sheet's framed lines are those of the
// consultation as ever; the caution block follows them in CP866 with CR LF in the file and
// in the raw print, in UTF-8 in the printed copy. A consultation without a rule gives the
// sheet without a block.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/dose.h"
#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/pty_session.h"
#include "support/sheet_of.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"
#include "text/cp866.h"

namespace vand::test {
namespace {

namespace fs = std::filesystem;

struct PaperCase {
  const char* kind;
  ConsultationInput input;          // age group 14 throughout, the last of the age list
  std::vector<std::string> block;   // UTF-8, without line ends; empty when no rule holds
  const char* fixture = nullptr;    // the sheet saved before the sheet carried cautions
};

const PaperCase kPaperCases[] = {
    {"sodium rise",
     {14, 70, 24, kIonSodium, 110},
     {"ОСТОРОЖНО:", "Натрий: +15.2 ммоль/л за 24 ч (>10): не более 220 мл/сут, при риске ОДС 175",
      "Натрий растет на 0.63 ммоль/л в час (>0.5): вводить не менее 31 ч"}},
    {"potassium rate",
     {14, 70, 1, kIonPotassium, 3},
     {"ОСТОРОЖНО:", "Калий: 23.9 ммоль/ч (>10): вводить не менее 3 ч, только разведенным",
      "KCl только разведенным: от 598 мл в вену (199.3 мл/ч, 3 ч), от 299 мл в ЦВК"}},
    {"magnesium low",
     {14, 70, 24, kIonMagnesium, 0.5f},
     {"ОСТОРОЖНО:", "Магний 21.5 ммоль = 21.3 мл 25% MgSO4·7H2O (мл результатов - безводной соли)"}},
    {"potassium above normal",
     {14, 70, 24, kIonPotassium, 5.5f},
     {"ОСТОРОЖНО:", "Калий выше нормы (>5.0 ммоль/л): раствор калия противопоказан, не вводить"}},
    {"sodium normal",
     {14, 70, 24, kIonSodium, 140},
     {"ОСТОРОЖНО:", "Натрий в норме (135-145): дефицита нет, вводить только потребность 40.9 мл"}},
    {"sodium without a concentration", {14, 70, 12, kIonSodium, 0}, {}, "sheet_sodium_unknown.txt"},
};

// The program in its own directory, with the stand-in lp, which keeps what it is given,
// as the only lp.
struct Program {
  explicit Program(const std::vector<std::string>& environment = {"VANDORISEMA_PRINT"}) {
    dir.CopyData("baza.dat");
    const fs::path bin = StandInLp(dir, "/bin/cat > printed\n");
    std::vector<std::string> env{"PATH=" + bin.string()};
    env.insert(env.end(), environment.begin(), environment.end());
    pty.Start({VAND_BINARY}, dir.Path(), 25, 80, DefaultTerminalEnvironment(env));
  }
  // From `from` to the output list, and the print or the save chosen there.
  ::testing::AssertionResult Output(const ConsultationKeys& keys, ConsultationScreen from) {
    const ConsultationScreen last = keys.print ? ConsultationScreen::OutputList : ConsultationScreen::FileName;
    if (auto played = PlayConsultation(pty, keys, from, last); !played) return played;
    Answer(pty, keys, last);
    return Shows(pty, "Для какого иона pасчет?");
  }

  TempDir dir;
  PtySession pty;
};

TEST(CautionsE2eOnPaper, EachKindIsSavedAndPrintedWithItsBlockUnderTheFrame) {
  for (const PaperCase& c : kPaperCases) {
    SCOPED_TRACE(c.kind);
    Program program;
    ConsultationKeys keys = KeysOf(c.input);
    ASSERT_TRUE(program.Output(keys, ConsultationScreen::Title));
    // The same consultation again from the ion list, where the ion stands highlighted.
    keys.ionMoves = {};
    keys.print = true;
    ASSERT_TRUE(program.Output(keys, ConsultationScreen::IonList));

    const std::string frame = FrameOf(c.input);
    ASSERT_EQ(std::count(frame.begin(), frame.end(), '\n'), 15);
    // Shown in UTF-8 either way, for a readable difference; CP866 goes over one for one.
    EXPECT_EQ(Cp866TextToUtf8(program.dir.Read("sheet.txt")), Cp866TextToUtf8(frame + LinesOf(c.block, false)));
    EXPECT_EQ(program.dir.Read("printed"), Cp866TextToUtf8(frame) + LinesOf(c.block, true));
    // Without a rule, the file is the one saved before, byte for byte.
    if (c.fixture != nullptr) {
      EXPECT_EQ(program.dir.Read("sheet.txt"), FixtureBytes("core", c.fixture));
    }
  }
}

TEST(CautionsE2eOnPaper, ARawPrintIsTheSavedBytes) {
  const PaperCase& c = kPaperCases[0];
  ASSERT_FALSE(c.block.empty());
  Program program({"VANDORISEMA_PRINT=raw"});
  ConsultationKeys keys = KeysOf(c.input);
  keys.print = true;
  ASSERT_TRUE(program.Output(keys, ConsultationScreen::Title));
  EXPECT_EQ(program.dir.Read("printed"), FrameOf(c.input) + LinesOf(c.block, false));
}

// Five cautions: the screen shows three and a fourth row that counts the other two; the
// saved sheet carries all five.
TEST(CautionsE2eOnPaper, OfMoreThanFourTheScreenCountsTheRestAndTheSheetHasAll) {
  const ConsultationInput potassium{14, 300, 24, kIonPotassium, 0.5f};
  const std::vector<std::string> block = {
      "ОСТОРОЖНО:",
      "Калий 0.5 ммоль/л вне 1.0-10.0: маловероятно, проверить анализ и единицы",
      "Калий: 22.5 ммоль/ч (>10): за 24 ч не более 240.0 мл, остаток на след. сутки",
      "Калий: 540.0 ммоль/сут (>200): за 24 ч не более 200 ммоль, остаток завтра",
      "Калий 0.5 ммоль/л (<2.5): непрерывный мониторинг ЭКГ; проверить, восполнить Mg",
      "KCl только разведенным: от 13500 мл в вену (250 мл/ч, 54 ч), от 6750 мл в ЦВК"};
  Program program;
  const ConsultationKeys keys = KeysOf(potassium);
  ASSERT_TRUE(PlayConsultation(program.pty, keys, ConsultationScreen::Title, ConsultationScreen::Results));
  ASSERT_TRUE(program.pty.WaitForQuiet(std::chrono::milliseconds(150)));
  const auto row = [&](int r) {
    std::string text = CellsText(program.pty, r, 2, 79);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(row(21 + i), block[1 + i]) << program.pty.ScreenText();
  EXPECT_EQ(row(24), "Еще предостережений: 2 - все они на листе результатов (печать, файл)");
  ASSERT_TRUE(program.Output(keys, ConsultationScreen::Results));
  EXPECT_EQ(Cp866TextToUtf8(program.dir.Read("sheet.txt")), Cp866TextToUtf8(FrameOf(potassium) + LinesOf(block, false)));
}

}  // namespace
}  // namespace vand::test
