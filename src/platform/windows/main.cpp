// The Windows program: answers --help, --version and --dose, or builds the machine of a Windows
// PC (the console, the clock, the spooler, the data places) and hands it to the program;
// the console is given back on every way out.

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/dose_command.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/data_lookup.h"
#include "platform/environment.h"
#include "platform/windows/console_terminal.h"
#include "platform/windows/spooler_printer.h"

namespace {

// The locale variables where they are set (a POSIX shell, wine), else the language of
// the user's Windows.
bool Russian() {
  const std::optional<std::string> all = vand::EnvironmentValue("LC_ALL");
  const std::optional<std::string> messages = vand::EnvironmentValue("LC_MESSAGES");
  std::optional<std::string> lang = vand::EnvironmentValue("LANG");
  if (!all && !messages && !lang && PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN) lang = "ru_RU.UTF-8";
  return vand::RussianMessages(all, messages, lang);
}

// The texts are UTF-8; a console shows them as such while they are written.
int Put(const std::string& text, FILE* stream) {
  const UINT old = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  std::fputs(text.c_str(), stream);
  const int failed = std::fflush(stream) != 0 || std::ferror(stream);
  if (old != 0) SetConsoleOutputCP(old);
  return failed;
}

// An answer that does not go out whole is said on the error stream, with a status of its own.
int PutAnswer(const std::string& text, bool russian, int status) {
  if (!Put(text, stdout)) return status;
  Put(vand::OutputFailureLine(russian, std::strerror(errno != 0 ? errno : EIO)), stderr);
  return vand::kOutputStatus;
}

std::optional<int> Answer(const vand::Command& command) {
  if (command.action == vand::Action::Run) return std::nullopt;
  const bool russian = Russian();
  switch (command.action) {
    case vand::Action::Dose: {
      const vand::DoseAnswer answer =
          vand::RunDoseCommand(command.doseArguments, command.json, russian, vand::SystemDataFiles());
      Put(answer.err, stderr);
      return PutAnswer(answer.out, russian, answer.status);
    }
    case vand::Action::Help: return PutAnswer(vand::HelpText(russian), russian, 0);
    case vand::Action::Version: return PutAnswer(vand::VersionText(), russian, 0);
    default: Put(vand::UsageLine(russian, command), stderr); return vand::kUsageStatus;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vand::Command command = vand::ParseArguments(arguments);
  if (const std::optional<int> status = Answer(command)) return *status;
  std::string farewell;
  int status = 0;
  try {
    vand::ConsoleTerminal screen;
    vand::SystemClock clock;
    vand::SpoolerPrinter printer;
    vand::Session session(screen, clock, printer);
    session.state.dataFiles = vand::SystemDataFiles();
    farewell = vand::RunProgram(session).farewell;
  } catch (const vand::StopRequested&) {
    status = 1;
  } catch (const vand::ConsoleUnavailable& e) {
    Put(std::string("vandorisema: ") + e.what() + "\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    Put(std::string("vandorisema: stopped by an unexpected failure: ") + e.what() + "\n", stderr);
    return 1;
  }
  if (!farewell.empty()) Put(farewell + "\n", stdout);
  return status;
}
