#include "output/output_results.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "errors/explanations.h"
#include "errors/file_io.h"
#include "errors/run_time_error.h"
#include "output/labels.h"
#include "output/results_sheet.h"
#include "text/cp866.h"
#include "platform/files.h"
#include "ui/dialog_boxes.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"
#include "ui/selection_list.h"

namespace vand {

namespace {

constexpr HelpTopic kOutputListTopic = TopicOf(HelpStep::OutputList);
constexpr HelpTopic kFileNameTopic = TopicOf(HelpStep::FileName);

enum class OutputChoice { None, Print, Save };

constexpr Rect kFileNameBox{7, 10, 40, 3};
// A DOS name: eight letters, a dot and three.
constexpr std::size_t kMaxFileNameLength = 12;

// The wait box of printing and saving: four lines from row 11, white on green, no shadow.
void WriteWaitBox(Console& c, int column, std::string_view top, std::string_view line1, std::string_view line2,
                  std::string_view bottom) {
  c.SetColour(DosColour::White, DosColour::LightGreen);
  WriteLines(c, 11, column, {top, line1, line2, bottom});
}

OutputChoice ChooseOutput(ProgramState& m, const AccessoryKeyHandler& accessoryKey) {
  SetKeyMarkers(m.console, false);
  ListViewState& list = m.list;
  list.top = 20, list.left = 26, list.width = 32, list.height = 5, list.itemCount = 3;
  list.firstShown = 0, list.selected = 0;
  list.items[1] = std::string("Результаты не pаспечатывать"_cp);
  list.items[2] = std::string("Распечатать pезультаты"_cp);
  list.items[3] = std::string("Сохpанить pезультаты в файле"_cp);
  DrawListFrame(m);
  // What each item of the list, from the top, chooses.
  static constexpr OutputChoice kChoices[] = {OutputChoice::None, OutputChoice::Print, OutputChoice::Save};
  if (RunListLoop(m, kOutputListTopic, accessoryKey, kListStepKeys) == kEnterChar) return kChoices[list.selected];
  return OutputChoice::None;  // F10 or Esc
}

// The longest a print may keep the wait box before it is given up as a device timeout.
constexpr Clock::Duration kLongestPrint = std::chrono::seconds(60);

// A print that did not go through, with what the spooler said of it.
class PrintFailure : public RunTimeError {
 public:
  PrintFailure(std::int16_t errorNumber, std::string reason) : RunTimeError(errorNumber), reason(std::move(reason)) {}
  std::string reason;  // CP866, one row; may be empty
};

// The spooler ran but nothing tells whether it took the sheet: neither a fault nor a
// print, so that the doctor looks at the printer before printing a second copy.
constexpr ErrorExplanation kPrintUnconfirmed{0, "Print not confirmed"_cp, 32, "Неизвестно, напечатан ли документ"_cp,
                                             25};
constexpr std::string_view kLookAtThePrinter = "Посмотрите на принтер, прежде чем печатать снова"_cp;

// The row of the explanation table closest to what became of a print that failed.
std::int16_t ErrorNumberOf(PrintOutcome outcome) {
  switch (outcome) {
    case PrintOutcome::NotStarted:
    case PrintOutcome::Unavailable: return 68;  // Device unavailable
    case PrintOutcome::NoAnswer: return 24;     // Device timeout
    case PrintOutcome::Forbidden: return 70;    // Permission denied
    default: return 25;                         // Device fault
  }
}

// False when the print was given up with Esc: the output list then comes straight back.
bool Print(ProgramState& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result,
           Printer& printer) {
  Console& c = m.console;
  c.CopyPage(0, 2);
  WriteWaitBox(c, 22, " ╔═════════════════════════════════╗ "_cp, " ║      Пожалуйста, подождите!     ║ "_cp,
               " ║      Печатается документ...     ║ "_cp, " ╚═════════════════════════════════╝ "_cp);
  c.Present();  // the wait box stays on the screen while the sheet is handed over
  // The sheet goes to the printer straight from memory: no file that another run of the
  // program could share or that a link could redirect.
  const std::string title = std::string("Вандорисема: "_cp) + std::string(IonName(input.ion));
  // While lp runs, keys are read: the screen and the window stay alive, and Esc, or a
  // print that has not ended within a minute, gives it up.
  Clock& clock = c.GetClock();
  const Clock::Duration giveUpAt = clock.Now() + kLongestPrint;
  bool escaped = false;
  const PrintWait wait = [&](std::chrono::milliseconds d) {
    const Clock::Duration left = giveUpAt - clock.Now();
    if (left <= Clock::Duration::zero()) return false;
    const std::optional<Key> key = c.TakeKeyWithin(std::min<Clock::Duration>(d, left));
    escaped = key && key->Is(kEscChar);
    return !escaped;
  };
  const PrintOutcome outcome = printer.Print(title, ResultsSheetWithCautions(norms, input, result), wait);
  if (outcome == PrintOutcome::GivenUp) {
    if (!escaped) throw PrintFailure(24, printer.Reason());  // the printer did not answer in time
    c.CopyPage(2, 0);
    return false;
  }
  if (outcome == PrintOutcome::Unknown) {
    const std::string reason = printer.Reason();
    ExplainFailure(m, kPrintUnconfirmed, reason.empty() ? kLookAtThePrinter : std::string_view(reason));
    return false;
  }
  // A sheet that did not reach the printer is said so, never passed over in silence.
  if (outcome != PrintOutcome::Printed) throw PrintFailure(ErrorNumberOf(outcome), printer.Reason());
  c.CopyPage(2, 0);
  return true;
}

// Runs a print or a save. A failure of it that the table explains is shown here, so that
// the results stay for another name or another output: false then, as for an output that
// answers false itself (a print given up). What the table cannot
// explain goes on to the global handler.
template <typename Output>
bool Completed(ProgramState& m, const Output& output) {
  try {
    if constexpr (std::is_same_v<decltype(output()), bool>) return output();
    output();
    return true;
  } catch (const RunTimeError& failure) {
    const ErrorExplanation* row = FindExplanation(failure.ErrorNumber());
    if (row == nullptr) throw;
    const auto* print = dynamic_cast<const PrintFailure*>(&failure);
    ExplainFailure(m, *row, print != nullptr ? std::string_view(print->reason) : std::string_view());
    return false;
  }
}

// False when the sheet could not be saved and the failure has been explained.
bool Save(ProgramState& m, const std::string& sheet, const AccessoryKeyHandler& accessoryKey) {
  Console& c = m.console;
  c.CopyPage(0, 2);
  const std::vector<std::string> own = OwnFiles(m.dataFiles);
  for (;;) {
    SetKeyMarkers(c, true);
    const std::string answer = PromptBox(m, kPromptBoxColours, kFileNameBox, "Введите название файла? "_cp);
    if (IsAccessoryKey(answer)) {
      accessoryKey(answer[0], kFileNameTopic);
      continue;
    }
    if (IsKey(answer, kF10Marker)) return true;
    // The name was typed in CP866; the machine spells it as its file system does. One
    // that its character set cannot spell is wrong, as are the norms, the help and the
    // crash report, whatever the name that reaches them.
    const std::optional<std::string> typed = sys::TypedFileName(answer);
    const std::string name = typed.value_or(std::string());
    if (answer.empty() || answer.size() > kMaxFileNameLength || !typed || IsOwnFile(name, own)) {
      WrongInputAlert(m);
      c.CopyPage(2, 0);
      continue;
    }
    SetKeyMarkers(c, false);
    WriteWaitBox(c, 17, " ╔════════════════════════════════════════════╗ "_cp,
                 " ║           Пожалуйста, подождите!           ║ "_cp,
                 " ║  Результаты сохpаняются в файле на диске...║ "_cp,
                 " ╚════════════════════════════════════════════╝ "_cp);
    c.Present();
    bool wrongName = false;
    const bool saved = Completed(m, [&] {
      wrongName = !SaveSheetAs(name, sheet, own);
      if (!wrongName) c.CopyPage(2, 0);
    });
    if (!wrongName) return saved;
    // The name reaches an own file, or something that is no file (a device, a pipe): it
    // is wrong, and nothing was written.
    WrongInputAlert(m);
    c.CopyPage(2, 0);
  }
}

}  // namespace

std::vector<std::string> OwnFiles(const DataFiles& places) {
  std::vector<std::string> own;
  for (const char* name : {kNormsFileName, kHelpFileName})
    for (std::string& path : DataFileCandidates(name, places.directories)) own.push_back(std::move(path));
  own.emplace_back(kCrashReportFileName);
  return own;
}

bool SaveSheetAs(const std::string& path, std::string_view sheet, std::span<const std::string> ownFiles) {
  const int err = sys::ReplaceFile(path, sheet, ownFiles);
  if (err == sys::kOwnFile || err == sys::kWrongFileKind) return false;
  if (err != 0) ThrowSystemError(err, true);
  return true;
}

bool IsOwnFile(const std::string& path, std::span<const std::string> ownFiles) {
  return sys::ReachesAnyOf(path, ownFiles);
}

void OutputResults(ProgramState& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result,
                   Printer& printer, const AccessoryKeyHandler& accessoryKey) {
  const TextPage resultsScreen = m.console.Page(0);
  for (;;) {
    ErrorLineMark mark(m.errorLine, error_line::kConsultation);
    bool done = true;
    switch (ChooseOutput(m, accessoryKey)) {
      case OutputChoice::None:
        break;
      case OutputChoice::Print:
        done = Completed(m, [&] { return Print(m, norms, input, result, printer); });
        break;
      case OutputChoice::Save:
        done = Save(m, ResultsSheetWithCautions(norms, input, result), accessoryKey);
        break;
    }
    if (done) return;
    // After the explanation the output list comes back over the same results.
    m.console.LoadPage(0, resultsScreen);
  }
}

}  // namespace vand
