// The program on a POSIX system: its machine (the terminal or the window, the clock, lp,
// the way its messages reach a person) handed to the program with the arguments; a stop
// signal that ended it is raised again once the terminal is back.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/entry.h"
#include "platform/posix/backend_choice.h"
#include "platform/clock.h"
#include "platform/tty/tty_terminal.h"
#include "platform/data_lookup.h"
#include "platform/posix/desktop_start.h"
#include "platform/posix/process_start.h"
#include "platform/messages.h"
#include "platform/posix/terminal_signals.h"
#include "platform/posix/lp_printer.h"
#include "platform/sdl/sdl_window.h"
#include "text/filled_in.h"

namespace {

// Writes the whole text and sends it on; false, with errno telling why, when it did not
// go out whole.
bool Put(std::string_view text, FILE* stream) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

bool DisplaySet() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
}

// This run is the program started again in the desktop's terminal.
bool gRestarted = false;

// The program could not show itself. The reason goes to the error stream first. Started
// without a terminal (from the menu) where the window failed on a display that works, it
// goes on in the desktop's terminal, once: the run started there goes no further if it
// has no terminal either. Otherwise, where no terminal shows the error stream, the reason
// goes to the desktop's notifications too.
int CannotStart(const vand::ScreenUnavailable& failure) {
  const auto* window = dynamic_cast<const vand::WindowUnavailable*>(&failure);
  const std::string why = vand::FilledIn(vand::Translated(failure.message.c_str()), {failure.detail});
  Put(vand::ForPerson("vandorisema: " + why + "\n"), stderr);
  if (window != nullptr && !window->displayUnusable && !gRestarted && isatty(STDIN_FILENO) != 1 && DisplaySet())
    vand::StartInDesktopTerminal();
  if (isatty(STDERR_FILENO) != 1) vand::NotifyDesktop(vand::Translated("Vandorisema"), why);
  return vand::kFailureStatus;
}

std::unique_ptr<vand::Terminal> OpenScreen(bool windowAsked) {
  vand::StartConditions start;
  start.windowAsked = windowAsked;
  start.stdinIsTerminal = isatty(STDIN_FILENO) == 1;
  start.stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;
  start.environment = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
  if (vand::ChooseBackend(start) == vand::Backend::Window) return std::make_unique<vand::SdlWindow>();
  return std::make_unique<vand::TtyTerminal>();
}

}  // namespace

int main(int argc, char** argv) {
  vand::process_start::Prepare();
  gRestarted = vand::TakeRestartMark();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  vand::SystemClock clock;
  vand::LpPrinter printer;
  vand::SetUpMessages();
  const vand::Machine machine{
      .clock = clock,
      .printer = printer,
      // A closed pipe is told as EPIPE rather than ending the program without a word.
      .writeOut = [](std::string_view text) { return std::signal(SIGPIPE, SIG_IGN), Put(text, stdout); },
      .writeErr = [](std::string_view text) { return Put(text, stderr); },
      .openScreen = OpenScreen,
      .cannotStart = CannotStart,
  };
  const vand::ProgramExit exit = vand::RunCommandLine(arguments, machine);
  if (exit.stopSignal != 0) vand::terminal_signals::TakeDefaultAction(exit.stopSignal);
  return exit.status;
}
