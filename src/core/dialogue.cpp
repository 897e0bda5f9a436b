#include "core/dialogue.h"

#include <stdexcept>

#include "calc/dose.h"
#include "calc/limits.h"
#include "calc/norms_table.h"
#include "core/accessory_keys.h"
#include "core/closing_drawing.h"
#include "output/labels.h"
#include "output/output_results.h"
#include "output/results_screen.h"
#include "text/cp866.h"
#include "ui/dialog_boxes.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"
#include "ui/selection_list.h"

namespace vand {

namespace {

enum class Step { AgeGroup, BodyMass, Hours, Ion, Concentration, Leave };

constexpr HelpTopic kAgeGroupTopic = TopicOf(HelpStep::AgeGroup);
constexpr HelpTopic kBodyMassTopic = TopicOf(HelpStep::BodyMass);
constexpr HelpTopic kHoursTopic = TopicOf(HelpStep::Hours);
constexpr HelpTopic kIonTopic = TopicOf(HelpStep::Ion);
constexpr HelpTopic kConcentrationTopic = TopicOf(HelpStep::Concentration);

class Dialogue {
 public:
  explicit Dialogue(Session& s) : s_(s), m_(s.state), c_(s.state.console) {}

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

  void Accessory(char marker, HelpTopic topic) { HandleAccessoryKey(m_, marker, topic); }

  // The first column of a box `width` wide in the middle of the screen.
  static constexpr int CentredColumn(int width) { return (kColumns - width) / 2 + 1; }

  // A list centred on the screen, one row for each item inside its frame.
  void SetUpList(int top, int width, int itemCount) {
    // The two extra rows are the top and bottom of the frame. On 80 columns a width of 18 starts
    // at (80 - 18) / 2 + 1 = 32.
    SetListWindow(m_.list, {top, CentredColumn(width), width, itemCount + 2}, itemCount);
  }

  void WriteTitleBox(int column, int firstRow, std::string_view top, std::string_view middle,
                     std::string_view bottom) {
    c_.SetColour(DosColour::Yellow, DosColour::Blue);
    WriteLines(c_, firstRow, column, {top, middle, bottom});
  }

  // Runs the list until a key ends it. f10Leaves tells what F10 means: true in the first step,
  // which has none before it, so F10 counts as Escape; false in the ion list, where it gives Back.
  // A key that is neither Enter nor F10 counts as Escape.
  ListAnswer ListLoop(HelpTopic topic, bool f10Leaves) {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    const char key =
        RunListLoop(m_, topic, [this](char marker, HelpTopic t) { Accessory(marker, t); }, kListStepKeys);
    if (key == kEnterChar) return ListAnswer::Chosen;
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
      SetUpList(8, 18, kAgeGroupCount);
      WriteTitleBox(29, 5, " ╔════════════════════╗ "_cp, " ║  Выбеpите возpаст  ║ "_cp, " ╚════════════════════╝ "_cp);
      DrawListFrame(m_);
      for (int a = 1; a <= kAgeGroupCount; ++a) m_.list.items[a] = std::string(AgeGroupLabel(a));
      // This list opens at its first row on each visit, also after F10 in the body mass prompt;
      // the ion list remembers its row instead.
      m_.list.firstShown = 0, m_.list.selected = 0;
    }
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    if (ListLoop(kAgeGroupTopic, true) != ListAnswer::Chosen) {
      DrawClosingFigure(m_);
      return Step::Leave;
    }
    // selected counts from 0 but age groups and list.items from 1, so the third row, selected 2,
    // is group 3.
    input_.ageGroup = m_.list.selected + 1;
    // The main screen is drawn again without the list before page 0 is saved to page 1. Each pass
    // of AskNumber starts from that copy, so what is on the screen here becomes the background of
    // the number prompts.
    DrawMainScreen(m_);
    DrawPromptKeyBar(m_);
    c_.CopyPage(0, 1);
    return Step::BodyMass;
  }

  // What one pass of a prompt brings: an accessory key already answered (ask again),
  // F10 (one step back), or the typed text.
  enum class Reply { Accessory, Back, Text };
  struct Answer {
    Reply reply;
    std::string text;
  };

  Answer Ask(const Rect& box, std::string_view question, HelpTopic topic) {
    const std::string answer = PromptBox(m_, kPromptBoxColours, box, question);
    if (IsAccessoryKey(answer)) {
      Accessory(answer[0], topic);
      return {Reply::Accessory, {}};
    }
    if (IsKey(answer, kF10Marker)) return {Reply::Back, {}};
    return {Reply::Text, answer};
  }

  // A number asked for in a prompt box on the bare screen of page 1, asked again after an
  // accessory or a wrong answer; nullopt for F10.
  struct NumberPrompt {
    Rect box;
    std::string_view question;
    HelpTopic topic;
    NumberLimits limits;
    bool concentrationHint;
  };

  std::optional<float> AskNumber(const NumberPrompt& p) {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    for (;;) {
      c_.CopyPage(1, 0);
      if (p.concentrationHint) {
        c_.SetColour(DosColour::Yellow, DosColour::LightRed);
        WriteLines(c_, 10, 8,
                   {" ╔══════════════════════════════════════════════════════════════╗ "_cp,
                    " ║  Если концентpация иона неизвестна, нажмите клавишу 'Enter'. ║ "_cp,
                    " ║    Тогда будет пpоизведен pасчет только физ. потpебности.    ║ "_cp,
                    " ╚══════════════════════════════════════════════════════════════╝ "_cp});
      }
      const Answer answer = Ask(p.box, p.question, p.topic);
      if (answer.reply == Reply::Accessory) continue;
      if (answer.reply == Reply::Back) return std::nullopt;
      if (const auto value = AnswerWithin(p.limits, answer.text)) return *value;
      WrongInputAlert(m_);
    }
  }

  static constexpr NumberPrompt kBodyMassPrompt{.box = {6, 10, 44, 3},
                                                .question = "Введите массу тела больного, в кг? "_cp,
                                                .topic = kBodyMassTopic,
                                                .limits = kBodyMassLimits,
                                                .concentrationHint = false};
  static constexpr NumberPrompt kHoursPrompt{.box = {6, 10, 51, 3},
                                             .question = "На сколько часов от суток пpоводится pасчет? "_cp,
                                             .topic = kHoursTopic,
                                             .limits = kHoursLimits,
                                             .concentrationHint = false};
  static constexpr NumberPrompt kConcentrationPrompt{
      .box = {6, 5, 72, 3},
      .question = "Введите концентpацию иона в плазме в даный момент, в ммоль/л? "_cp,
      .topic = kConcentrationTopic,
      .limits = kConcentrationLimits,
      .concentrationHint = true};

  Step BodyMassStep() {
    const auto mass = AskNumber(kBodyMassPrompt);
    if (!mass) return Step::AgeGroup;
    input_.bodyMass = *mass;
    return Step::Hours;
  }

  Step HoursStep() {
    const auto hours = AskNumber(kHoursPrompt);
    if (!hours) return Step::BodyMass;
    input_.hours = *hours;
    // Answering the hours puts the ion list back to its first row. The reset belongs here and not
    // in IonStep, which is also entered from the concentration step and must then keep its row.
    ionFirstShown_ = 0, ionSelected_ = 0;
    return Step::Ion;
  }

  Step IonStep() {
    ErrorLineMark mark(m_.errorLine, error_line::kConsultation);
    SetKeyMarkers(c_, false);
    DrawMainScreen(m_);
    SetUpList(12, 11, kIonCount);
    WriteTitleBox(25, 9, " ╔═══════════════════════════╗ "_cp, " ║  Для какого иона pасчет?  ║ "_cp,
                  " ╚═══════════════════════════╝ "_cp);
    DrawListFrame(m_);
    for (int k = 1; k <= kIonCount; ++k) m_.list.items[k] = std::string(IonName(k));
    m_.list.firstShown = ionFirstShown_, m_.list.selected = ionSelected_;
    switch (ListLoop(kIonTopic, false)) {
      case ListAnswer::Back: return Step::Hours;
      case ListAnswer::Escape: DrawClosingFigure(m_); return Step::Leave;
      case ListAnswer::Chosen: break;
    }
    input_.ion = m_.list.selected + 1;
    // Saved on Enter only, so that F10 in the concentration prompt, or the end of the results,
    // opens the list at the same ion and scroll position.
    ionFirstShown_ = m_.list.firstShown, ionSelected_ = m_.list.selected;
    return Step::Concentration;
  }

  Step ConcentrationStep() {
    const auto concentration = AskNumber(kConcentrationPrompt);
    if (!concentration) return Step::Ion;
    input_.concentration = *concentration == 0.0f ? 0.0f : *concentration;  // -0 is none too
    // The calculation comes before the results screen, so an overflow leaves this step with
    // nothing of the results drawn.
    const DoseResult result = Computed();
    ShowResults(m_, s_.norms, input_, result);
    OutputResults(m_, s_.norms, input_, result, s_.printer,
                  [this](char marker, HelpTopic topic) { HandleAccessoryKey(m_, marker, topic); });
    return Step::Ion;
  }

  // An overflow of the calculation is error 6, as in the calculator.
  DoseResult Computed() const {
    // HandleRunTimeError takes only a RunTimeError, so the standard exception is changed into one
    // here.
    try {
      return ComputeDose(input_, s_.norms);
    } catch (const std::overflow_error&) {
      throw RunTimeError(6);
    }
  }

  Session& s_;
  ProgramState& m_;
  Console& c_;
  // Kept over all steps: each step overwrites only its own field, so going back to change the mass
  // leaves the other answers in place until they are asked again.
  ConsultationInput input_;
  int ionFirstShown_ = 0, ionSelected_ = 0;
};

}  // namespace

// s.norms must be filled before the call, since nothing here loads it. The answers live in a
// temporary Dialogue, so each call starts without earlier ones.
void RunConsultation(Session& s) { Dialogue(s).Run(); }

}  // namespace vand
