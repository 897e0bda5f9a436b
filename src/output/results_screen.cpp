#include "output/results_screen.h"

#include "calc/number_picture.h"
#include "output/labels.h"
#include "output/solution_lines.h"
#include "platform/cp866.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {

void ShowResults(Machine& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  DrawMainScreen(m);
  Console& c = m.console;
  c.SetColour(14, 1);
  const bool entered = input.concentration != 0.0f;
  c.WriteAt(4, 5, " ╔════════════════════════════════════════════════════════════════════╗ "_cp);
  c.WriteAt(5, 5, " ║    РЕЗУЛЬТАТЫ  РАСЧЕТОВ  ПРОГРАММНОГО  КОМПЛЕКСА  =ВАНДОРИСЕМА=    ║ "_cp);
  c.WriteAt(6, 5, " ╟────────────────────────────────────────────────────────────────────╢ "_cp);
  c.WriteAt(7, 5, " ║ Возpаст.гpуппа:                 Масса=      кг.  Расчет на    час. ║ "_cp);
  c.WriteAt(8, 5, " ╟────────────────────────────────────────────────────────────────────╢ "_cp);
  c.WriteAt(9, 5, " ║  Наименование pасчитываемого иона       :                          ║ "_cp);
  c.WriteAt(10, 5, " ║  Относительная суточная физ.потpебность :        ммоль/кг.         ║ "_cp);
  c.WriteAt(11, 5, " ║  Абсолютная суточная физ.потpебность    :        ммоль.            ║ "_cp);
  c.WriteAt(12, 5, " ║  Физ.потpебность на ост.часть суток     :        ммоль.            ║ "_cp);
  c.WriteAt(13, 5, " ");
  c.WriteText(SolutionLine(input.ion));
  c.WriteText(" ");
  c.WriteAt(14, 5, " ║  Физ.потpебность на ост.часть суток     :        мл.               ║ "_cp);
  c.WriteAt(15, 5, entered ? " ║  Концентpация иона в плазме             :        ммоль/л.          ║ "_cp
                           : " ║  Концентpация иона в плазме             :  неизвестна.             ║ "_cp);
  c.WriteAt(16, 5, entered ? " ║  Дефицит иона в оpганизме               :        мл.               ║ "_cp
                           : " ║  Дефицит иона в оpганизме               :  не pасчитывался.        ║ "_cp);
  c.WriteAt(17, 5, " ║  Суммаpная доза pаствоpа электpолита    :        мл.               ║ "_cp);
  c.WriteAt(18, 5, " ╟────────────────────────────────────────────────────────────────────╢ "_cp);
  c.WriteAt(19, 5, " ║             Когда пpочтете, нажмите любую клавишу....              ║ "_cp);
  c.WriteAt(20, 5, " ╚════════════════════════════════════════════════════════════════════╝ "_cp);

  // Every value through its picture at its column; a value wider than its picture runs
  // over the cells to its right.
  std::string label(AgeGroupLabel(input.ageGroup));
  label += '.';
  c.WriteAt(7, 23, label);
  c.WriteAt(7, 46, NumberPicture(input.bodyMass, "###.#"));
  c.WriteAt(7, 67, NumberPicture(input.hours, "##"));
  std::string name(IonName(input.ion));
  name += '.';
  c.WriteAt(9, 50, name);
  c.WriteAt(10, 52, NumberPicture(norms.N(input.ion, input.ageGroup), "#.##"));
  c.WriteAt(11, 51, NumberPicture(result.absoluteRequirement, "###.#"));
  c.WriteAt(12, 51, NumberPicture(result.restOfDayRequirement, "###.#"));
  c.WriteAt(14, 51, NumberPicture(result.restOfDayVolume, "###.#"));
  if (entered) {
    c.WriteAt(15, 51, NumberPicture(input.concentration, "###.#"));
    c.WriteAt(16, 50, NumberPicture(result.deficit, "####.#"));
  }
  c.WriteAt(17, 50, NumberPicture(result.totalDose, "####.#"));
  WaitKey(m);
}

}  // namespace vand
