/*
 * Leads the user through the questions of a dose calculation, shows the result and offers its
 * output. Each step method of Dialogue draws its screen, waits for an answer, stores it in input_
 * and returns the step to run next, until one returns Leave. The steps share the list state of the
 * machine and screen page 1, which AgeGroupStep fills with the background that the prompt steps
 * copy back. After the results the dialogue returns to the choice of ion with age group, mass and
 * hours kept.
 */
#include "core/consultation.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "calc/consultation.h"
#include "core/accessory_keys.h"
#include "core/number_text.h"
#include "core/startup.h"
#include "output/labels.h"
#include "output/output_results.h"
#include "output/results_screen.h"
#include "platform/cp866.h"
#include "ui/dialog_boxes.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"
#include "ui/selection_list.h"

namespace vand {

namespace {

// Asked in this order; F10 goes one step back, except at the age group, where it leaves. Leave has
// no screen and only ends the loop in Run.
enum class Step { AgeGroup, BodyMass, Hours, Ion, Concentration, Leave };

constexpr HelpTopic kAgeGroupTopic{2, 53};
constexpr HelpTopic kBodyMassTopic{55, 106};
constexpr HelpTopic kHoursTopic{108, 160};
constexpr HelpTopic kIonTopic{162, 217};
constexpr HelpTopic kConcentrationTopic{219, 276};

// The value of an answer, or nullopt when it is too large for a single-precision real.
std::optional<float> AnswerValue(const std::string& answer) {
  const double v = NumericValue(answer);
  // Tested as a double before the cast, because converting a value outside the range of float is
  // undefined. The infinity that NumericValue gives for "1e999" is refused here too.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(v);
}

// Holds references into the session, which must outlive it. Answers stay in input_ when the user
// goes back and are replaced only when the step accepts a new one.
class Dialogue {
 public:
  explicit Dialogue(Session& s) : s_(s), m_(s.machine), c_(s.machine.console) {}

  // Steps return their successor instead of calling it, so going back and forth any number of
  // times does not deepen the stack.
  void Run() {
    Step step = Step::AgeGroup;
    while (step != Step::Leave) {
      switch (step) {
        case Step::AgeGroup: step = AgeGroupStep(); break;
        case Step::BodyMass: step = BodyMassStep(); break;
        case Step::Hours: step = HoursStep(); break;
        case Step::Ion: step = IonStep(); break;
        case Step::Concentration: step = ConcentrationStep(); break;
        case Step::Leave: break;
      }
    }
  }

 private:
  enum class ListAnswer { Chosen, Back, Escape };

  void Accessory(char marker, HelpTopic topic) { HandleAccessoryKey(m_, marker, topic, true); }

  // Centres the list on 80 columns: width 18 leaves 62, half of that is 31, so the list starts in
  // column 32. The height has two rows more than the items, for the frame.
  void SetUpList(int top, int width, int itemCount) {
    ListViewState& l = m_.list;
    l.top = top, l.width = width, l.left = (80 - width) / 2 + 1, l.itemCount = itemCount, l.height = itemCount + 2;
  }

  void WriteTitleBox(int column, int firstRow, std::string_view top, std::string_view middle,
                     std::string_view bottom) {
    c_.SetColour(14, 1);
    c_.WriteAt(firstRow, column, top);
    c_.WriteAt(firstRow + 1, column, middle);
    c_.WriteAt(firstRow + 2, column, bottom);
  }

  // Needs SetUpList first, since the place and size of the frame are read from the list state.
  void DrawListFrame() {
    const ListViewState& l = m_.list;
    DrawFrame(m_, l.top, l.left, l.width, l.height, m_.colours.frameColour, m_.colours.windowBackground);
  }

  ListAnswer ListLoop(HelpTopic topic, bool f10Leaves) {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    static constexpr char kStepKeys[] = {kEnterChar, kEscChar, kF10Marker, '\0'};
    const char key = RunListLoop(m_, topic, [this](char marker, HelpTopic t, bool) { Accessory(marker, t); }, kStepKeys);
    if (key == kEnterChar) return ListAnswer::Chosen;
    // F10 means Back only where an earlier step exists; with f10Leaves set it falls through and
    // counts as Escape.
    if (key == kF10Marker && !f10Leaves) return ListAnswer::Back;
    return ListAnswer::Escape;
  }

  Step AgeGroupStep() {
    {
      ErrorLineMark mark(m_.errorLine, error_line::kKeysAndBars);
      SetKeyMarkers(c_, false);
    }
    {
      ErrorLineMark mark(m_.errorLine, error_line::kNewConsultation);
      DrawMainScreen(m_);
      SetUpList(8, 18, 14);
      WriteTitleBox(29, 5, " ╔════════════════════╗ "_cp, " ║  Выбеpите возpаст  ║ "_cp, " ╚════════════════════╝ "_cp);
      DrawListFrame();
      // Items are stored from index 1 while selected counts from 0, hence the + 1 when the choice
      // is read: the first row, selected 0, is age group 1.
      for (int a = 1; a <= 14; ++a) m_.list.items[a] = std::string(AgeGroupLabel(a));
      m_.list.firstShown = 0, m_.list.selected = 0;
    }
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    // Covers Esc and F10 alike, since ListLoop is told here that F10 leaves.
    if (ListLoop(kAgeGroupTopic, true) != ListAnswer::Chosen) {
      DrawClosingFigure(m_);
      return Step::Leave;
    }
    input_.ageGroup = m_.list.selected + 1;
    DrawMainScreen(m_);
    DrawPromptKeyBar(m_);
    // Keeps the empty main screen with the prompt key bar on page 1. The prompt steps copy it back
    // before each question, which wipes the previous box or list, so this must have run before any
    // of them.
    c_.CopyPage(0, 1);
    return Step::BodyMass;
  }

  // One pass of a prompt step: the accessory keys and F10 are answered here, an ordinary
  // answer is handed back.
  std::optional<std::string> Ask(int left, int width, std::string_view question, HelpTopic topic, bool& back) {
    back = false;
    const std::string answer = PromptBox(m_, 7, 5, 3, 6, left, width, 3, question);
    if (IsAccessoryKey(answer)) {
      Accessory(answer[0], topic);
      return std::nullopt;
    }
    // The answer is still handed back along with the flag, so callers must test back before they
    // read a number from it.
    if (IsKey(answer, kF10Marker)) back = true;
    return answer;
  }

  Step BodyMassStep() {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    for (;;) {
      c_.CopyPage(1, 0);
      bool back = false;
      const auto answer = Ask(10, 44, "Введите массу тела больного, в кг? "_cp, kBodyMassTopic, back);
      if (!answer) continue;
      if (back) return Step::AgeGroup;
      const auto mass = AnswerValue(*answer);
      // 0.8 itself is refused and 300 is accepted. An answer without a number reads as 0 and so
      // ends in the alert.
      if (mass && *mass > 0.8f && *mass <= 300.0f) {
        input_.bodyMass = *mass;
        return Step::Hours;
      }
      WrongInputAlert(m_);
    }
  }

  Step HoursStep() {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    for (;;) {
      c_.CopyPage(1, 0);
      bool back = false;
      const auto answer = Ask(10, 51, "На сколько часов от суток пpоводится pасчет? "_cp, kHoursTopic, back);
      if (!answer) continue;
      if (back) return Step::BodyMass;
      const auto value = AnswerValue(*answer);
      // The fraction is dropped before the range is tested: 24.9 becomes 24 and is accepted, 0.9
      // becomes 0 and is refused.
      const float hours = value ? std::floor(*value) : 0.0f;
      if (value && hours >= 1.0f && hours <= 24.0f) {
        input_.hours = hours;
        // Newly entered hours start the ion list at its top again; coming back from the
        // concentration step does not pass here, so the last ion stays selected.
        ionFirstShown_ = 0, ionSelected_ = 0;
        return Step::Ion;
      }
      WrongInputAlert(m_);
    }
  }

  Step IonStep() {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    SetKeyMarkers(c_, false);
    // Drawn anew rather than copied from page 1, because that page carries the key bar of the
    // prompts.
    DrawMainScreen(m_);
    SetUpList(12, 11, 4);
    WriteTitleBox(25, 9, " ╔═══════════════════════════╗ "_cp, " ║  Для какого иона pасчет?  ║ "_cp,
                  " ╚═══════════════════════════╝ "_cp);
    DrawListFrame();
    for (int k = 1; k <= 4; ++k) m_.list.items[k] = std::string(IonName(k));
    m_.list.firstShown = ionFirstShown_, m_.list.selected = ionSelected_;
    switch (ListLoop(kIonTopic, false)) {
      case ListAnswer::Back: return Step::Hours;
      case ListAnswer::Escape: DrawClosingFigure(m_); return Step::Leave;
      case ListAnswer::Chosen: break;
    }
    input_.ion = m_.list.selected + 1;
    // Both the scroll position and the selection are saved, because the list state is shared and
    // may hold something else when this step runs again.
    ionFirstShown_ = m_.list.firstShown, ionSelected_ = m_.list.selected;
    return Step::Concentration;
  }

  Step ConcentrationStep() {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    for (;;) {
      c_.CopyPage(1, 0);
      // The hint is written on every pass, since the page copy above has just wiped it.
      c_.SetColour(14, 12);
      c_.WriteAt(10, 8, " ╔══════════════════════════════════════════════════════════════╗ "_cp);
      c_.WriteAt(11, 8, " ║  Если концентpация иона неизвестна, нажмите клавишу 'Enter'. ║ "_cp);
      c_.WriteAt(12, 8, " ║    Тогда будет пpоизведен pасчет только физ. потpебности.    ║ "_cp);
      c_.WriteAt(13, 8, " ╚══════════════════════════════════════════════════════════════╝ "_cp);
      bool back = false;
      const auto answer =
          Ask(5, 72, "Введите концентpацию иона в плазме в даный момент, в ммоль/л? "_cp, kConcentrationTopic, back);
      if (!answer) continue;
      if (back) return Step::Ion;
      const auto concentration = AnswerValue(*answer);
      if (concentration && *concentration >= 0.0f && *concentration <= 250.0f) {
        // A typed "-0" gives -0.0, which passes the test for >= 0; it is stored as plain 0 so that
        // no minus sign is carried on.
        input_.concentration = *concentration == 0.0f ? 0.0f : *concentration;
        break;
      }
      WrongInputAlert(m_);
    }
    // Computed before anything of the results is drawn, so an overflow is raised while the prompt
    // is still on the screen.
    const DoseResult result = Computed();
    ShowResults(m_, s_.norms, input_, result);
    OutputResults(m_, s_.norms, input_, result, s_.printer,
                  [this](char marker, HelpTopic topic, bool keep) { HandleAccessoryKey(m_, marker, topic, keep); });
    // The next ion for the same patient needs only the ion and its concentration; the other
    // answers are still in input_.
    return Step::Ion;
  }

  // An overflow of the calculation is error 6, as in the calculator.
  DoseResult Computed() const {
    // Only an overflow is translated; any other exception passes through unchanged.
    try {
      return ComputeDose(input_, s_.norms);
    } catch (const std::overflow_error&) {
      throw RunTimeError(6);
    }
  }

  Session& s_;
  Machine& m_;
  Console& c_;
  ConsultationInput input_;
  int ionFirstShown_ = 0, ionSelected_ = 0;
};

}  // namespace

void RunConsultation(Session& s) { Dialogue(s).Run(); }

}  // namespace vand
