#include "core/entry.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include "core/command_line.h"
#include "core/dose_command.h"
#include "core/session.h"
#include "core/startup.h"
#include "platform/data_lookup.h"
#include "platform/messages.h"
#include "text/filled_in.h"

namespace vand {
namespace {

// --help, --version and --dose answer on the normal output; a wrong argument is one line
// on the error stream. None of them opens a screen. An answer that does not go out whole
// (a full disk, a reader that has gone) is said on the error stream and has an exit status
// of its own.
std::optional<int> Answer(const Command& command, const Machine& machine) {
  if (command.action == Action::Run) return std::nullopt;
  int status = 0;
  std::string out;
  switch (command.action) {
    case Action::Dose: {
      DoseAnswer answer = RunDoseCommand(command.doseArguments, command.json, SystemDataFiles());
      if (!answer.err.empty()) machine.writeErr(ForPerson(answer.err));
      status = answer.status;
      // The JSON is for programs, and JSON is UTF-8; the sheet is for a person.
      out = command.json ? std::move(answer.out) : ForPerson(answer.out);
      break;
    }
    case Action::Help: out = ForPerson(HelpText()); break;
    case Action::Version: out = VersionText(); break;
    default:
      machine.writeErr(ForPerson(UsageLine(command)));
      return kUsageStatus;
  }
  errno = 0;
  if (!machine.writeOut(out)) {
    machine.writeErr(ForPerson(OutputFailureLine(std::strerror(errno != 0 ? errno : EIO))));
    return kOutputStatus;
  }
  return status;
}

}  // namespace

ProgramExit RunCommandLine(const std::vector<std::string_view>& arguments, const Machine& machine) {
  const Command command = ParseArguments(arguments);
  if (const std::optional<int> status = Answer(command, machine)) return {*status, 0};
  ProgramExit exit;
  std::string farewell;
  try {
    const std::unique_ptr<Terminal> screen = machine.openScreen(command.window);
    Session session(*screen, machine.clock, machine.printer);
    session.state.dataFiles = SystemDataFiles();
    farewell = RunProgram(session).farewell;
  } catch (const StopRequested& closed) {
    exit = {kFailureStatus, closed.signal};
  } catch (const ScreenUnavailable& e) {
    if (machine.cannotStart) return {machine.cannotStart(e), 0};
    machine.writeErr(ForPerson("vandorisema: " + FilledIn(Translated(e.message.c_str()), {e.detail}) + "\n"));
    return {kFailureStatus, 0};
  } catch (const std::exception& e) {
    machine.writeErr(
        ForPerson("vandorisema: " + FilledIn(Translated("stopped by an unexpected failure: {1}"), {e.what()}) + "\n"));
    return {kFailureStatus, 0};
  }
  // The screen is given back by now, so the farewell reaches the normal screen.
  if (!farewell.empty()) machine.writeOut(ForPerson(farewell + "\n"));
  return exit;
}

}  // namespace vand
