/*
 * Holds the wording of the results as CP866 pieces, from which a line is put together as lead,
 * number and unit. The order of the table is the order of the lines, and the length of a piece
 * counts as columns, so a character added in one place must come out in another to keep the frame
 * 70 wide. ResultRowValue picks a row's number from the norms table, the input or the dose result.
 */
#include "output/result_rows.h"

#include "text/cp866.h"

namespace vand {

const std::string_view kResultsTop = "╔════════════════════════════════════════════════════════════════════╗"_cp;
const std::string_view kResultsTitle = "║    РЕЗУЛЬТАТЫ  РАСЧЕТОВ  ПРОГРАММНОГО  КОМПЛЕКСА  =ВАНДОРИСЕМА=    ║"_cp;
const std::string_view kResultsRule = "╟────────────────────────────────────────────────────────────────────╢"_cp;
const std::string_view kResultsBottom = "╚════════════════════════════════════════════════════════════════════╝"_cp;

const std::string_view kAgeGroupLead = "║ Возpаст.гpуппа:"_cp;
const std::string_view kMassLead = "Масса="_cp;
const std::string_view kMassUnit = " кг.  Расчет на "_cp;
// Closes the patient line at the frame: 34 columns before the mass lead, then 6 + 5 + 16 + 2 + 7
// make 70.
const std::string_view kHoursUnit = " час. ║"_cp;

const std::string_view kIonLead = "║  Наименование pасчитываемого иона       : "_cp;
const std::string_view kRightFrame = "║"_cp;

// The blanks that end each lead line up the numbers: 46 characters with a picture of 4, 45 with 5
// and 44 with 6 all end at column 50, one blank before the unit.
const std::array<ResultRow, 8> kResultRows = {{
    {ResultValue::Relative, "║  Относительная суточная физ.потpебность :   "_cp, "#.##", "ммоль/кг.         ║"_cp, {}},
    {ResultValue::Absolute, "║  Абсолютная суточная физ.потpебность    :  "_cp, "###.#", "ммоль.            ║"_cp, {}},
    {ResultValue::RestOfDay, "║  Физ.потpебность на ост.часть суток     :  "_cp, "###.#", "ммоль.            ║"_cp, {}},
    {ResultValue::SolutionLine, {}, "", {}, {}},
    {ResultValue::Volume, "║  Физ.потpебность на ост.часть суток     :  "_cp, "###.#", "мл.               ║"_cp, {}},
    {ResultValue::Concentration, "║  Концентpация иона в плазме             :  "_cp, "###.#", "ммоль/л.          ║"_cp,
     "║  Концентpация иона в плазме             :  неизвестна.             ║"_cp},
    {ResultValue::Deficit, "║  Дефицит иона в оpганизме               : "_cp, "####.#", "мл.               ║"_cp,
     "║  Дефицит иона в оpганизме               :  не pасчитывался.        ║"_cp},
    {ResultValue::Total, "║  Суммаpная доза pаствоpа электpолита    : "_cp, "####.#", "мл.               ║"_cp, {}},
}};

float ResultRowValue(ResultValue value, const NormsTable& norms, const ConsultationInput& input,
                     const DoseResult& result) {
  switch (value) {
    case ResultValue::Relative: return norms.N(input.ion, input.ageGroup);
    case ResultValue::Absolute: return result.absoluteRequirement;
    case ResultValue::RestOfDay: return result.restOfDayRequirement;
    // This row is text without a number; both writers handle it before they ask for a value.
    case ResultValue::SolutionLine: return 0.0f;
    case ResultValue::Volume: return result.restOfDayVolume;
    case ResultValue::Concentration: return input.concentration;
    case ResultValue::Deficit: return result.deficit;
    case ResultValue::Total: return result.totalDose;
  }
  return 0.0f;
}

}  // namespace vand
