// Builds the real machine (terminal, clock), hands it to the program and gives the
// terminal back on every way out.

#include <cstdio>
#include <exception>
#include <string>

#include "core/startup.h"
#include "platform/clock.h"
#include "platform/curses_terminal.h"
#include "platform/printer.h"

int main() {
  std::string farewell;
  int stopSignal = 0;
  int status = 0;
  try {
    vand::CursesTerminal terminal;
    vand::SystemClock clock;
    vand::LpPrinter printer;
    vand::Session session(terminal, clock, printer);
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
