#pragma once
// The program's arguments: none runs it in the terminal, --window in a window of its
// own, --help and --version answer and end, --dose computes one consultation without a
// terminal, anything else is a mistake answered with one line of usage. Pure, so that the table of cases
// is tested without starting anything.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vand {

enum class Action { Run, Help, Version, Usage, Dose };

struct Command {
  Action action = Action::Run;
  bool window = false;        // --window: run in a window of its own
  std::string wrongArgument;  // the first one not understood, for Action::Usage
  // Action::Dose: the words after --dose (AGE MASS HOURS ION [CONC]), and --json among them
  // or before.
  std::vector<std::string> doseArguments;
  bool json = false;
};

// The arguments after the program's name.
Command ParseArguments(const std::vector<std::string_view>& arguments);

// True when the messages locale (LC_ALL, else LC_MESSAGES, else LANG, the first one set
// and not empty) is a Russian one.
bool RussianMessages(const std::optional<std::string>& lcAll, const std::optional<std::string>& lcMessages,
                     const std::optional<std::string>& lang);

// UTF-8 texts for the normal screen, each ending in a line end.
std::string HelpText(bool russian);
std::string VersionText();
std::string UsageLine(bool russian, std::string_view wrongArgument);

// The exit status of a wrong argument, as usual for command-line mistakes.
inline constexpr int kUsageStatus = 2;

}  // namespace vand
