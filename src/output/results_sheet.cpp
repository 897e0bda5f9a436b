#include "output/results_sheet.h"

#include "calc/number_picture.h"
#include "output/labels.h"
#include "output/solution_lines.h"
#include "platform/cp866.h"

namespace vand {

namespace {

class Sheet {
 public:
  Sheet& operator<<(std::string_view piece) {
    text_ += piece;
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
  s << "╔════════════════════════════════════════════════════════════════════╗"_cp;
  s.EndLine() << "║    РЕЗУЛЬТАТЫ  РАСЧЕТОВ  ПРОГРАММНОГО  КОМПЛЕКСА  =ВАНДОРИСЕМА=    ║"_cp;
  s.EndLine() << "╟────────────────────────────────────────────────────────────────────╢"_cp;
  s.EndLine() << "║ Возpаст.гpуппа:"_cp << AgeGroupLabel(input.ageGroup) << ".";
  s.PadTo(35) << "Масса="_cp << NumberPicture(input.bodyMass, "###.#") << " кг.  Расчет на "_cp
              << NumberPicture(input.hours, "##") << " час. ║"_cp;
  s.EndLine() << "╟────────────────────────────────────────────────────────────────────╢"_cp;
  s.EndLine() << "║  Наименование pасчитываемого иона       : "_cp << IonName(input.ion) << ".";
  s.PadTo(70) << "║"_cp;
  s.EndLine() << "║  Относительная суточная физ.потpебность :   "_cp
              << NumberPicture(norms.N(input.ion, input.ageGroup), "#.##");
  s.PadTo(52) << "ммоль/кг.         ║"_cp;
  s.EndLine() << "║  Абсолютная суточная физ.потpебность    :  "_cp << NumberPicture(result.absoluteRequirement, "###.#");
  s.PadTo(52) << "ммоль.            ║"_cp;
  s.EndLine() << "║  Физ.потpебность на ост.часть суток     :  "_cp << NumberPicture(result.restOfDayRequirement, "###.#");
  s.PadTo(52) << "ммоль.            ║"_cp;
  s.EndLine() << SolutionLine(input.ion);
  s.EndLine() << "║  Физ.потpебность на ост.часть суток     :  "_cp << NumberPicture(result.restOfDayVolume, "###.#");
  s.PadTo(52) << "мл.               ║"_cp;
  s.EndLine();
  if (input.concentration != 0.0f) {
    s << "║  Концентpация иона в плазме             :  "_cp << NumberPicture(input.concentration, "###.#");
    s.PadTo(52) << "ммоль/л.          ║"_cp;
    s.EndLine() << "║  Дефицит иона в оpганизме               : "_cp << NumberPicture(result.deficit, "####.#");
    s.PadTo(52) << "мл.               ║"_cp;
  } else {
    s << "║  Концентpация иона в плазме             :  неизвестна.             ║"_cp;
    s.EndLine() << "║  Дефицит иона в оpганизме               :  не pасчитывался.        ║"_cp;
  }
  s.EndLine() << "║  Суммаpная доза pаствоpа электpолита    : "_cp << NumberPicture(result.totalDose, "####.#");
  s.PadTo(52) << "мл.               ║"_cp;
  s.EndLine() << "╚════════════════════════════════════════════════════════════════════╝"_cp;
  s.EndLine();
  return std::move(s).Text();
}

void WriteResultsSheet(OutputFile& file, const NormsTable& norms, const ConsultationInput& input,
                       const DoseResult& result) {
  file.Write(ResultsSheetText(norms, input, result));
}

}  // namespace vand
