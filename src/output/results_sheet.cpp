#include "output/results_sheet.h"

#include "calc/number_picture.h"
#include "output/labels.h"
#include "output/result_rows.h"
#include "output/solution_lines.h"
#include "text/cp866.h"

namespace vand {

namespace {

class Sheet {
 public:
  Sheet& operator<<(std::string_view piece) {
    text_ += piece;
    // Bytes count as columns, as CP866 has one byte to a character; a piece must not bring its own
    // line end.
    column_ += static_cast<int>(piece.size());
    return *this;
  }
  // Blanks until the next character falls in the column; a line that already reaches
  // it goes on on a new line instead.
  Sheet& PadTo(int column) {
    if (column_ >= column) {
      EndLine();
      return *this << std::string(static_cast<std::size_t>(column - 1), ' ');
    }
    // After a value that ends at column 50, PadTo(52) adds 52 - 1 - 50 = 1 blank; after 51 it adds
    // none.
    return *this << std::string(static_cast<std::size_t>(column - 1 - column_), ' ');
  }
  Sheet& EndLine() {
    text_ += "\r\n";
    column_ = 0;
    return *this;
  }
  std::string Text() && { return std::move(text_); }

 private:
  std::string text_;
  int column_ = 0;  // characters on the current line
};

}  // namespace

std::string ResultsSheetText(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  Sheet s;
  s << kResultsTop;
  s.EndLine() << kResultsTitle;
  s.EndLine() << kResultsRule;
  s.EndLine() << kAgeGroupLead << AgeGroupLabel(input.ageGroup) << ".";
  s.PadTo(kMassLeadColumn) << kMassLead << NumberPicture(input.bodyMass, kMassPicture) << kMassUnit
                           << NumberPicture(input.hours, kHoursPicture) << kHoursUnit;
  s.EndLine() << kResultsRule;
  s.EndLine() << kIonLead << IonName(input.ion) << ".";
  s.PadTo(kRightFrameColumn) << kRightFrame;
  for (const ResultRow& row : kResultRows) {
    s.EndLine();
    if (row.value == ResultValue::SolutionLine) {
      s << SolutionLine(input.ion);
    } else if (!row.unknown.empty() && !ConcentrationEntered(input)) {
      s << row.unknown;
    } else {
      s << row.lead << NumberPicture(ResultRowValue(row.value, norms, input, result), row.picture);
      s.PadTo(kUnitColumn) << row.unit;
    }
  }
  s.EndLine() << kResultsBottom;
  s.EndLine();
  return std::move(s).Text();
}

std::string CautionBlockText(const std::vector<Caution>& cautions) {
  if (cautions.empty()) return {};
  Sheet s;
  s << "ОСТОРОЖНО:"_cp;
  for (const Caution& caution : cautions) s.EndLine() << caution.text;
  s.EndLine();
  return std::move(s).Text();
}

std::string ResultsSheetWithCautions(const NormsTable& norms, const ConsultationInput& input,
                                     const DoseResult& result) {
  return ResultsSheetText(norms, input, result) + CautionBlockText(CautionsFor(input, result));
}

}  // namespace vand
