// Answers --help and --version, or builds the real machine (terminal or window, clock,
// printer, the data places of this system), hands it to the program and gives the
// terminal back on every way out.

#include <unistd.h>

#include <cerrno>
#include <csignal>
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
#include "platform/posix/backend_choice.h"
#include "platform/clock.h"
#include "platform/terminal/curses_terminal.h"
#include "platform/data_lookup.h"
#include "platform/posix/desktop_start.h"
#include "platform/posix/process_start.h"
#include "platform/environment.h"
#include "platform/posix/terminal_signals.h"
#include "platform/printer.h"
#include "platform/sdl/sdl_window.h"

namespace {

bool RussianLocale() {
  return vand::RussianMessages(vand::EnvironmentValue("LC_ALL"), vand::EnvironmentValue("LC_MESSAGES"),
                               vand::EnvironmentValue("LANG"));
}

// Writes the whole text and sends it on; false, with errno telling why, when it did not
// go out whole.
bool Put(const std::string& text, FILE* stream) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

// --help, --version and --dose answer on the normal screen; a wrong argument is one line
// on the error stream. None of them touches the terminal's modes. An answer that does not
// go out whole (a full disk, a reader that has gone) is said on the error stream and has
// an exit status of its own.
std::optional<int> Answer(const vand::Command& command) {
  if (command.action == vand::Action::Run) return std::nullopt;
  const bool russian = RussianLocale();
  int status = 0;
  std::string out;
  switch (command.action) {
    case vand::Action::Dose: {
      vand::DoseAnswer answer =
          vand::RunDoseCommand(command.doseArguments, command.json, russian, vand::SystemDataFiles());
      if (!answer.err.empty()) Put(answer.err, stderr);
      status = answer.status;
      out = std::move(answer.out);
      break;
    }
    case vand::Action::Help: out = vand::HelpText(russian); break;
    case vand::Action::Version: out = vand::VersionText(); break;
    default:
      Put(vand::UsageLine(russian, command), stderr);
      return vand::kUsageStatus;
  }
  // A closed pipe is told as EPIPE rather than ending the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  if (!Put(out, stdout)) {
    Put(vand::OutputFailureLine(russian, std::strerror(errno != 0 ? errno : EIO)), stderr);
    return vand::kOutputStatus;
  }
  return status;
}

bool DisplaySet() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
}

// The program could not show itself. Started without a terminal (from the menu) where
// the window failed, it goes on in the desktop's terminal; otherwise the reason goes to
// the error stream, and where no terminal shows that, to the desktop's notifications.
int CannotStart(const std::string& why, bool windowFailed, bool russian) {
  if (windowFailed && isatty(STDIN_FILENO) != 1 && DisplaySet()) vand::StartInDesktopTerminal();
  std::fprintf(stderr, "vandorisema: %s\n", why.c_str());
  if (isatty(STDERR_FILENO) != 1) vand::NotifyDesktop(russian ? "Вандорисема" : "Vandorisema", why);
  return 1;
}

std::unique_ptr<vand::Terminal> OpenScreen(const vand::Command& command) {
  vand::StartConditions start;
  start.windowAsked = command.window;
  start.stdinIsTerminal = isatty(STDIN_FILENO) == 1;
  start.stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;
  start.environment = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
  if (vand::ChooseBackend(start) == vand::Backend::Window) return std::make_unique<vand::SdlWindow>();
  return std::make_unique<vand::CursesTerminal>();
}

}  // namespace

int main(int argc, char** argv) {
  vand::process_start::Prepare();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vand::Command command = vand::ParseArguments(arguments);
  if (const std::optional<int> status = Answer(command)) return *status;
  std::string farewell;
  int stopSignal = 0;
  int status = 0;
  try {
    const std::unique_ptr<vand::Terminal> screen = OpenScreen(command);
    vand::SystemClock clock;
    vand::LpPrinter printer;
    vand::Session session(*screen, clock, printer);
    session.state.dataFiles = vand::SystemDataFiles();
    farewell = vand::RunProgram(session).farewell;
  } catch (const vand::StopRequested& closed) {
    stopSignal = closed.signal;
    status = 1;
  } catch (const vand::TerminalUnavailable& e) {
    const bool russian = RussianLocale();
    return CannotStart(russian ? e.russian : e.what(), false, russian);
  } catch (const vand::WindowUnavailable& e) {
    const bool russian = RussianLocale();
    return CannotStart(russian ? e.russian : e.what(), true, russian);
  } catch (const std::exception& e) {
    std::fprintf(stderr, RussianLocale() ? "vandorisema: остановлена непредвиденным сбоем: %s\n"
                                         : "vandorisema: stopped by an unexpected failure: %s\n",
                 e.what());
    return 1;
  }
  if (!farewell.empty()) std::printf("%s\n", farewell.c_str());
  if (stopSignal != 0) vand::terminal_signals::TakeDefaultAction(stopSignal);
  return status;
}
