// The program on a Windows PC: its machine (the console, the clock, the spooler, the way
// its messages reach a person) handed to the program with the arguments, taken as UTF-16
// and turned into UTF-8 once.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/entry.h"
#include "platform/clock.h"
#include "platform/shared/environment.h"
#include "platform/windows/console_terminal.h"
#include "platform/windows/spooler_printer.h"
#include "platform/windows/utf8_streams.h"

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> utf8 = vand::win::Utf8Arguments(argc, argv);
  const std::vector<std::string_view> arguments(utf8.begin(), utf8.end());
  vand::SystemClock clock;
  vand::SpoolerPrinter printer;
  const bool russian = Russian();
  const auto writeErr = [](std::string_view text) { return vand::win::WriteForPerson(text, stderr); };
  const vand::Machine machine{
      .clock = clock,
      .printer = printer,
      .russian = russian,
      .writeOut = [](std::string_view text) { return vand::win::WriteForPerson(text, stdout); },
      .writeErr = writeErr,
      // The console is the one screen; there is no window to ask for.
      .openScreen = [](bool) -> std::unique_ptr<vand::Terminal> { return std::make_unique<vand::ConsoleTerminal>(); },
      .cannotStart =
          [russian, writeErr](const vand::ScreenUnavailable& failure) {
            writeErr(std::string("vandorisema: ") + (russian ? failure.russian : failure.what()) + "\n");
            return vand::kFailureStatus;
          },
  };
  return vand::RunCommandLine(arguments, machine).status;
}
