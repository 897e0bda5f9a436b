// Builds the real machine (terminal or window, clock), hands it to the program and gives
// the terminal back on every way out.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "core/startup.h"
#include "platform/backend_choice.h"
#include "platform/clock.h"
#include "platform/curses_terminal.h"
#include "platform/printer.h"
#include "platform/sdl_window.h"

namespace {

std::unique_ptr<vand::Terminal> OpenTerminal(int argc, char** argv) {
  vand::StartConditions start;
  for (int i = 1; i < argc; ++i) start.arguments.emplace_back(argv[i]);
  start.stdinIsTerminal = isatty(STDIN_FILENO) == 1;
  start.stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;
  start.environment = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
  if (vand::ChooseBackend(start) == vand::Backend::Window) return std::make_unique<vand::SdlWindow>();
  return std::make_unique<vand::CursesTerminal>();
}

}  // namespace

int main(int argc, char** argv) {
  std::string farewell;
  int stopSignal = 0;
  int status = 0;
  try {
    const std::unique_ptr<vand::Terminal> terminal = OpenTerminal(argc, argv);
    vand::SystemClock clock;
    vand::LpPrinter printer;
    vand::Session session(*terminal, clock, printer);
    farewell = vand::RunProgram(session).farewell;
  } catch (const vand::TerminalClosed& closed) {
    stopSignal = closed.signal;
    status = 1;
  } catch (const vand::TerminalUnavailable& e) {
    std::fprintf(stderr, "vandorisema: %s\n", e.what());
    return 1;
  } catch (const vand::WindowUnavailable& e) {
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
