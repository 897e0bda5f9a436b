#include "output/results_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include "calc/cautions.h"
#include "calc/number_picture.h"
#include "output/labels.h"
#include "output/result_rows.h"
#include "output/solution_lines.h"
#include "text/cp866.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {

namespace {

// The box of the results: the lines of the sheet one column in from a blank on either
// side, its left blank in column 5.
constexpr int kBoxColumn = 5;
constexpr int kFirstRow = 4;
// The cautions stand on the rows under the box, which the results leave blank, in a
// colour of their own.
constexpr int kFirstCautionRow = 21;
constexpr int kCautionColumn = 2;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// The line with blanks where its values go, up to the column where the next piece begins.
std::string PadTo(std::string line, int column) {
  if (line.size() < static_cast<std::size_t>(column - 1)) line.resize(static_cast<std::size_t>(column - 1), ' ');
  return line;
}

}  // namespace

std::vector<std::string> CautionRowsText(const std::vector<Caution>& cautions) {
  std::vector<std::string> rows;
  const bool more = cautions.size() > kCautionRows;
  for (std::size_t i = 0; i < cautions.size() && rows.size() < kCautionRows - (more ? 1 : 0); ++i)
    rows.push_back(cautions[i].text);
  if (more) {
    std::string line("Еще предостережений: "_cp);
    line += std::to_string(cautions.size() - rows.size());
    line += " - все они на листе результатов (печать, файл)"_cp;
    rows.push_back(std::move(line));
  }
  return rows;
}

void ShowResults(ProgramState& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  DrawMainScreen(m);
  Console& c = m.console;
  c.SetColour(DosColour::Yellow, DosColour::Blue);
  const bool entered = ConcentrationEntered(input);
  int row = kFirstRow;
  auto line = [&](std::string_view text) {
    std::string boxed(" ");
    boxed += text;
    boxed += ' ';
    c.WriteAt(row++, kBoxColumn, boxed);
  };
  // A sheet column of the line on the screen.
  auto at = [](std::size_t sheetColumn) { return kBoxColumn + static_cast<int>(sheetColumn); };

  line(kResultsTop);
  line(kResultsTitle);
  line(kResultsRule);
  line(PadTo(std::string(kAgeGroupLead), kMassLeadColumn) + std::string(kMassLead) +
       Blanks(std::string_view(kMassPicture).size()) + std::string(kMassUnit) +
       Blanks(std::string_view(kHoursPicture).size()) + std::string(kHoursUnit));
  line(kResultsRule);
  line(PadTo(std::string(kIonLead), kRightFrameColumn) + std::string(kRightFrame));
  for (const ResultRow& r : kResultRows) {
    if (r.value == ResultValue::SolutionLine)
      line(SolutionLine(input.ion));
    else if (!r.unknown.empty() && !entered)
      line(r.unknown);
    else
      line(PadTo(std::string(r.lead), kUnitColumn) + std::string(r.unit));
  }
  line(kResultsRule);
  line("║             Когда пpочтете, нажмите любую клавишу....              ║"_cp);
  line(kResultsBottom);

  // Every value through its picture at its column; a value wider than its picture runs
  // over the cells to its right.
  constexpr int kPatientRow = kFirstRow + 3, kIonRow = kFirstRow + 5, kValueRow = kFirstRow + 6;
  std::string label(AgeGroupLabel(input.ageGroup));
  label += '.';
  c.WriteAt(kPatientRow, at(kAgeGroupLead.size() + 1), label);
  const std::size_t massColumn = kMassLeadColumn + kMassLead.size();
  c.WriteAt(kPatientRow, at(massColumn), NumberPicture(input.bodyMass, kMassPicture));
  c.WriteAt(kPatientRow, at(massColumn + std::string_view(kMassPicture).size() + kMassUnit.size()),
            NumberPicture(input.hours, kHoursPicture));
  std::string name(IonName(input.ion));
  name += '.';
  c.WriteAt(kIonRow, at(kIonLead.size() + 1), name);
  for (std::size_t i = 0; i < kResultRows.size(); ++i) {
    const ResultRow& r = kResultRows[i];
    if (r.value == ResultValue::SolutionLine || (!r.unknown.empty() && !entered)) continue;
    c.WriteAt(kValueRow + static_cast<int>(i), at(r.lead.size() + 1),
              NumberPicture(ResultRowValue(r.value, norms, input, result), r.picture));
  }

  const std::vector<std::string> cautions = CautionRowsText(CautionsFor(input, result));
  if (!cautions.empty()) {
    c.SetColour(DosColour::White, DosColour::Red);
    for (std::size_t i = 0; i < cautions.size(); ++i) {
      std::string text = cautions[i];
      text.resize(kCautionWidth, ' ');
      c.WriteAt(kFirstCautionRow + static_cast<int>(i), kCautionColumn, text);
    }
    c.SetColour(DosColour::Yellow, DosColour::Blue);
  }
  WaitKey(m);
}

}  // namespace vand
