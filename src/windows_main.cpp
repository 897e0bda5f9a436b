// The program on a Windows PC: its machine (the console, the clock, the spooler, the way
// its messages reach a person) handed to the program with the arguments, taken as UTF-16
// and turned into UTF-8 once.

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/entry.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/windows/console_terminal.h"
#include "platform/windows/sheets_folder.h"
#include "platform/windows/spooler_printer.h"
#include "platform/windows/utf8_streams.h"

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> utf8 = vand::win::Utf8Arguments(argc, argv);
  const std::vector<std::string_view> arguments(utf8.begin(), utf8.end());
  vand::SystemClock clock;
  vand::SpoolerPrinter printer;
  vand::SetUpMessages();
  const vand::Machine machine{
      .clock = clock,
      .printer = printer,
      .writeOut = [](std::string_view text) { return vand::win::WriteForPerson(text, stdout); },
      .writeErr = [](std::string_view text) { return vand::win::WriteForPerson(text, stderr); },
      // The console is the one screen; there is no window to ask for. A session started
      // from the Start menu works in the user's folder of sheets.
      .openScreen = [](bool) -> std::unique_ptr<vand::Terminal> {
        vand::win::EnterSheetsFolderWhenAsked();
        return std::make_unique<vand::ConsoleTerminal>();
      },
  };
  return vand::RunCommandLine(arguments, machine).status;
}
