// Answers --help and --version, or builds the real machine (terminal, clock, printer,
// the data places of this system), hands it to the program and gives the terminal back
// on every way out.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/curses_terminal.h"
#include "platform/data_lookup.h"
#include "platform/printer.h"

namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// --help and --version answer on the normal screen; a wrong argument is one line on
// the error stream. None of them touches the terminal's modes.
std::optional<int> AnswerArguments(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vand::Command command = vand::ParseArguments(arguments);
  if (command.action == vand::Action::Run) return std::nullopt;
  const bool russian = vand::RussianMessages(Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"));
  switch (command.action) {
    case vand::Action::Help: std::fputs(vand::HelpText(russian).c_str(), stdout); break;
    case vand::Action::Version: std::fputs(vand::VersionText().c_str(), stdout); break;
    default:
      std::fputs(vand::UsageLine(russian, command.wrongArgument).c_str(), stderr);
      return vand::kUsageStatus;
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = AnswerArguments(argc, argv)) return *status;
  std::string farewell;
  int stopSignal = 0;
  int status = 0;
  try {
    vand::CursesTerminal terminal;
    vand::SystemClock clock;
    vand::LpPrinter printer;
    vand::Session session(terminal, clock, printer);
    session.machine.dataFiles = vand::SystemDataFiles();
    farewell = vand::RunProgram(session).farewell;
  } catch (const vand::TerminalClosed& closed) {
    stopSignal = closed.signal;
    status = 1;
  } catch (const vand::TerminalUnavailable& e) {
    std::fprintf(stderr, "vandorisema: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vandorisema: stopped by an unexpected failure: %s\n", e.what());
    return 1;
  }
  if (!farewell.empty()) std::printf("%s\n", farewell.c_str());
  if (stopSignal != 0) vand::CursesTerminal::RaiseDefault(stopSignal);
  return status;
}
