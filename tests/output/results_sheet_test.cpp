#include "output/results_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/fixture_file.h"
#include "text/cp866.h"

namespace vand {
namespace {

using test::Consultation;
using test::SodiumWithConcentration;
using test::PotassiumWithoutConcentration;

using test::FixtureBytes;

// The value is set after the dose has been computed, so it does not agree with the norms and the
// input. Only the layout is of interest.
Consultation WideAbsoluteRequirement() {
  Consultation c = SodiumWithConcentration();
  c.result.absoluteRequirement = 1234.5f;
  return c;
}

std::string Sheet(const Consultation& c) { return ResultsSheetText(c.norms, c.input, c.result); }

std::vector<std::string> Lines(const std::string& sheet) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < sheet.size();) {
    const std::size_t end = sheet.find("\r\n", at);
    // Leaving the loop here is essential: adding 2 to npos would wrap round to 1 and the splitting
    // would start again. An empty sheet gives no lines and no failure.
    if (end == std::string::npos) {
      ADD_FAILURE() << "text after the last line end";
      break;
    }
    lines.push_back(sheet.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ResultsSheet, BytesOfWholeSheets) {
  struct Case {
    const char* fixture;
    Consultation consultation;
    std::size_t bytes;
    std::size_t lines;
  };
  // An ordinary sheet is 15 lines of 72 bytes, 1080 in all. The wide value ends its line after 52
  // characters, 54 bytes with the line end, and the rest takes a full line of 72: 1080 - 72 + 54 +
  // 72 = 1134.
  const Case cases[] = {
      {"sheet_with_concentration.txt", SodiumWithConcentration(), 1080, 15},
      {"sheet_without_concentration.txt", PotassiumWithoutConcentration(), 1080, 15},
      // 52 characters when the unit is due at column 52: the unit goes on after 51 blanks.
      {"sheet_wide_absolute_requirement.txt", WideAbsoluteRequirement(), 1134, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string expected = FixtureBytes(c.fixture);
    // Checked first, so that a fixture whose line ends were converted is reported as such and not
    // as a wrong sheet.
    ASSERT_EQ(expected.size(), c.bytes);
    const std::string sheet = Sheet(c.consultation);
    EXPECT_EQ(sheet, expected);
    EXPECT_EQ(Lines(sheet).size(), c.lines);
  }
}

TEST(ResultsSheet, WideValueShiftsTheRestOfItsLine) {
  Consultation c = SodiumWithConcentration();
  c.input.bodyMass = 1000;
  const std::vector<std::string> lines = Lines(Sheet(c));
  ASSERT_EQ(lines.size(), 15u);
  // The line grows to 72 characters and stays in one piece, unlike the wide values followed by a
  // unit at a fixed column.
  EXPECT_EQ(lines[3], "║ Возpаст.гpуппа:10 мес.-2 года.  Масса=%1000.0 кг.  Расчет на 18 час. ║"_cp);
}

TEST(ResultsSheet, WideDeficitAndTotalEachContinueOnANewLine) {
  Consultation c = SodiumWithConcentration();
  c.result.deficit = -1000;  // the minus takes the fourth position
  c.result.totalDose = 10000;
  const std::vector<std::string> lines = Lines(Sheet(c));
  // Two more than usual. The continuation of the deficit also moves the total from index 13 to 14.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[12], "║  Дефицит иона в оpганизме               : %-1000.0"_cp);
  // The line above is already 52 characters long, so the unit due at column 52 no longer fits and
  // follows 51 blanks on a line of its own.
  EXPECT_EQ(lines[13], std::string(51, ' ') + std::string("мл.               ║"_cp));
  EXPECT_EQ(lines[14], "║  Суммаpная доза pаствоpа электpолита    : %10000.0"_cp);
  EXPECT_EQ(lines[15], std::string(51, ' ') + std::string("мл.               ║"_cp));
}

TEST(ResultsSheet, SolutionLineOfEachIon) {
  const std::string_view expected[] = {
      "║  Пpименяемый pаствоp электpолита        : 7.5% p-p хлоpида калия.  ║"_cp,
      "║  Пpименяемый pаствоp электpолита        : 10% p-p хлоpида натpия.  ║"_cp,
      "║  Пpименяемый pаствоp электpолита        : 10% p-p хлоpида кальция. ║"_cp,
      "║  Пpименяемый pаствоp электpолита        : 25% p-p сульфата магния. ║"_cp,
  };
  const std::string_view names[] = {"Калий."_cp, "Натpий."_cp, "Кальций."_cp, "Магний."_cp};
  for (int ion = 1; ion <= kIonCount; ++ion) {
    Consultation c = SodiumWithConcentration();
    c.input.ion = ion;
    const std::vector<std::string> lines = Lines(Sheet(c));
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[9], expected[ion - 1]) << "ion " << ion;
    std::string nameLine("║  Наименование pасчитываемого иона       : "_cp);
    nameLine += names[ion - 1];
    // Blanks fill the line up to column 69, whatever the length of the name, so that the frame
    // stands in column 70.
    nameLine.resize(69, ' ');
    nameLine += "║"_cp;
    EXPECT_EQ(lines[5], nameLine) << "ion " << ion;
  }
}

// Cautions made up for the block, whatever the rules of the day say.
std::vector<Caution> MadeUp(std::initializer_list<std::string_view> texts) {
  std::vector<Caution> cautions;
  for (const std::string_view text : texts)
    cautions.push_back(Caution{CautionRule{}, "made-up", CautionLevel::Warn, {}, std::string(text), "test"});
  return cautions;
}

TEST(ResultsSheet, CautionsFollowTheFrameInTheSheetsOwnLineEnds) {
  EXPECT_EQ(CautionBlockText({}), "");
  EXPECT_EQ(CautionBlockText(MadeUp({"Первая"_cp, "Вторая: 1.5 мл"_cp})),
            std::string("ОСТОРОЖНО:\r\nПервая\r\nВторая: 1.5 мл\r\n"_cp));

  // No rule holds: the sheet that goes out is the frame, byte for byte.
  Consultation none = PotassiumWithoutConcentration();
  none.input.ion = kIonSodium;
  ASSERT_TRUE(CautionsFor(none.input, none.result).empty());
  EXPECT_EQ(ResultsSheetWithCautions(none.norms, none.input, none.result),
            ResultsSheetText(none.norms, none.input, none.result));
  // A rule holds: the frame unchanged, then the block of the consultation's cautions.
  const Consultation some = SodiumWithConcentration();
  const std::vector<Caution> cautions = CautionsFor(some.input, some.result);
  ASSERT_FALSE(cautions.empty());
  const std::string sheet = ResultsSheetWithCautions(some.norms, some.input, some.result);
  const std::string frame = FixtureBytes("sheet_with_concentration.txt");
  EXPECT_EQ(sheet.substr(0, frame.size()), frame);
  const std::vector<std::string> lines = Lines(sheet);
  ASSERT_EQ(lines.size(), 16 + cautions.size());
  EXPECT_EQ(lines[15], "ОСТОРОЖНО:"_cp);
  for (std::size_t i = 0; i < cautions.size(); ++i) EXPECT_EQ(lines[16 + i], cautions[i].text);
}

}  // namespace
}  // namespace vand
