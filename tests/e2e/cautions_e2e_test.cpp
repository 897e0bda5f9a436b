// The cautions under the results in a real pseudo-terminal: one consultation for each rule,
// the output list drawn over them as ever, a consultation without one that leaves the
// rows blank, and a mass typed with a decimal comma.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/consultation_keys.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

struct CautionCase {
  const char* name;
  std::string mass, hours;
  std::vector<Key> ionMoves;  // K, Na, Ca, Mg from the top
  std::string concentration;
  std::vector<std::string> lines;  // the beginnings of rows 21 on, from column 2
};

bool WhiteOnRed(const PtySession& pty, int row, int col) {
  const ScreenCell cell = pty.Cell(row, col);
  return cell.bg.red > 150 && cell.bg.green < 60 && cell.bg.blue < 60 && cell.fg.red > 200 && cell.fg.green > 200 &&
         cell.fg.blue > 200;
}

void Play(PtySession& pty, const TempDir& dir, const ConsultationKeys& keys,
          const std::vector<std::string>& env = DefaultTerminalEnvironment()) {
  dir.CopyData("baza.dat");
  pty.Start({VAND_BINARY}, dir.Path(), 25, 80, env);
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::Results));
  ASSERT_TRUE(pty.WaitForQuiet(150ms));
}

TEST(CautionsE2e, EachRuleShowsItsLinesAndTheOutputListGoesOverThem) {
  const CautionCase cases[] = {
      {"sodium rise", "70", "24", {Key::Down}, "110", {"Натрий: +15.2 ммоль/л за 24 ч", "Натрий растет на "}},
      {"potassium rate", "70", "1", {}, "3", {"Калий: 23.9 ммоль/ч", "KCl только разведенным"}},
      {"above normal", "70", "24", {Key::Down, Key::Down}, "3", {"Кальций выше нормы (>2.6 ммоль/л)"}},
      {"magnesium normal", "70", "24", {Key::Down, Key::Down, Key::Down}, "0,85", {"Магний в норме", "Магний 19.0"}},
      {"calcium low", "70", "24", {Key::Down, Key::Down}, "1.1", {"Кальций 1.1 (<1.8)", "Кальций 20.2"}},
      {"implausible", "70", "24", {Key::Down}, "250", {"Натрий 250 ммоль/л вне", "Натрий выше нормы"}},
      {"no dose", "70", "1", {}, "5", {"Суммарная доза не больше 0", "Калий в норме"}},
  };
  for (const CautionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PtySession pty;
    ConsultationKeys keys;
    keys.mass = c.mass, keys.hours = c.hours, keys.ionMoves = c.ionMoves, keys.concentration = c.concentration;
    Play(pty, dir, keys);
    if (HasFatalFailure()) return;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const int row = 21 + static_cast<int>(i);
      EXPECT_EQ(CellsText(pty, row, 2, 1 + static_cast<int>(c.lines[i].size())).substr(0, c.lines[i].size()),
                c.lines[i])
          << pty.ScreenText();
      EXPECT_TRUE(WhiteOnRed(pty, row, 2) && WhiteOnRed(pty, row, 79));
    }
    EXPECT_EQ(pty.RowText(21 + static_cast<int>(c.lines.size())).find_first_not_of(' '), std::string::npos);
    // The box stands as ever above them.
    EXPECT_NE(pty.RowText(19).find("Когда пpочтете, нажмите любую клавишу...."), std::string::npos);
    pty.Send(" ");
    ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::OutputList)) << pty.ScreenText();
    ASSERT_TRUE(pty.WaitForQuiet(150ms));
    EXPECT_TRUE(WhiteOnRed(pty, 21, 2));  // beside the list, the caution stays
    EXPECT_FALSE(WhiteOnRed(pty, 22, 40));  // the list covers the middle
  }
}

// Without colours the cautions still stand apart from the results box above them, as the
// list's highlight stands apart from the other items.
TEST(CautionsE2e, OnAMonoTerminalTheCautionsLookOtherThanTheBox) {
  for (const char* term : {"vt220", "xterm-mono"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    PtySession pty;
    ConsultationKeys keys;
    keys.mass = "70", keys.hours = "24", keys.ionMoves = {Key::Down}, keys.concentration = "110";  // sodium rise
    Play(pty, dir, keys, DefaultTerminalEnvironment({std::string("TERM=") + term}));
    if (HasFatalFailure()) return;
    const auto box = pty.Find("Когда пpочтете");
    ASSERT_TRUE(box.has_value()) << pty.ScreenText();
    ASSERT_EQ(CellsText(pty, 21, 2, 8), "Натрий:");
    const ScreenCell caution = pty.Cell(21, 2), inBox = pty.Cell(box->row, box->col);
    EXPECT_TRUE(caution.bold != inBox.bold || caution.reverse != inBox.reverse || caution.underline != inBox.underline)
        << "both bold " << caution.bold << ", reverse " << caution.reverse << ", underlined " << caution.underline;
  }
}

TEST(CautionsE2e, WithoutARuleTheRowsStayBlankAndACommaMassIsRead) {
  TempDir dir;
  PtySession pty;
  ConsultationKeys keys;  // sodium 132 at 70 kg over 12 h: no rule holds
  keys.mass = "70,0";
  keys.concentration = "132";
  Play(pty, dir, keys);
  if (HasFatalFailure()) return;
  EXPECT_EQ(CellsText(pty, 7, 46, 50), " 70.0") << pty.ScreenText();
  EXPECT_EQ(CellsText(pty, 17, 50, 59), " 129.7 мл.") << pty.ScreenText();
  for (int row = 21; row <= 24; ++row) {
    EXPECT_EQ(pty.RowText(row).find_first_not_of(' '), std::string::npos) << row;
    EXPECT_FALSE(WhiteOnRed(pty, row, 2));
  }

  TempDir newborn;
  PtySession small;
  ConsultationKeys two;
  two.ageMoves = {};
  two.mass = "2,5";
  Play(small, newborn, two);
  if (HasFatalFailure()) return;
  EXPECT_EQ(CellsText(small, 7, 46, 50), "  2.5") << small.ScreenText();
}

}  // namespace
}  // namespace vand::test
