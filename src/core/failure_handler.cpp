#include "core/failure_handler.h"

#include <new>

#include "errors/crash_report.h"
#include "errors/explanations.h"
#include "errors/file_io.h"
#include "platform/messages.h"
#include "platform/terminal.h"
#include "text/cp866.h"
#include "text/filled_in.h"
#include "ui/dialog_boxes.h"

namespace vand {

namespace {

// Appends one crash report, the dump of page 0 as it stands, to "valt-!!!.err".
void WriteCrashReport(ProgramState& m, std::int16_t errorNumber, std::uint16_t errorLine) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  OutputFile report(kCrashReportFileName, sys::WriteMode::Append);
  report.Write(CrashReportBytes(m.console.Page(0), errorNumber, errorLine));
  report.Close();
}

// Reports the failure and tells the user; the text goes to the normal screen as well.
std::string ReportAndEnd(ProgramState& m, std::int16_t errorNumber, std::uint16_t errorLine) {
  // The dump comes first, so that it shows the screen at the moment of the failure.
  WriteCrashReport(m, errorNumber, errorLine);
  const std::string notice = FailureNotice(errorNumber, errorLine);
  Console& c = m.console;
  c.WriteText(notice);
  c.NewLine();
  return Cp866ToUtf8(notice);
}

std::string HandlerFailed(std::int16_t handled, const std::string& what) {
  return "vandorisema: " + FilledIn(Translated("the failure handler itself failed ({1} while handling error {2}); "
                                               "the program ends."),
                                    {what, std::to_string(handled)});
}

}  // namespace

std::optional<std::string> HandleRunTimeError(ProgramState& m, const RunTimeError& failure) {
  const std::int16_t errorNumber = failure.ErrorNumber();
  // The marks keep their number while a failure unwinds, so the tracker still tells where
  // the failure arose.
  const std::uint16_t errorLine = m.errorLine.Current();
  try {
    ErrorLineMark mark(m.errorLine, error_line::kStartUp);
    if (const ErrorExplanation* row = FindExplanation(errorNumber)) {
      ExplainFailure(m, *row);
      // Nothing is left to close before the restart: every file the failed operation had
      // open belonged to one of its callers, and the unwinding has closed them all.
      return std::nullopt;
    }
    return ReportAndEnd(m, errorNumber, errorLine);
  } catch (const StopRequested&) {
    throw;
  } catch (const RunTimeError& inner) {
    // The handler is not handled again: the program ends at once.
    return HandlerFailed(errorNumber, "error " + std::to_string(inner.ErrorNumber()));
  } catch (const std::bad_alloc&) {
    return HandlerFailed(errorNumber, "error 7");
  } catch (const std::exception& other) {
    return HandlerFailed(errorNumber, other.what());
  }
}

}  // namespace vand
