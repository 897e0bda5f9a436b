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
  bool withDose = false;  // Action::Usage: wrongArgument is an option that --dose excludes
};

// The arguments after the program's name.
Command ParseArguments(const std::vector<std::string_view>& arguments);

// UTF-8 texts for the normal screen in the user's language, each ending in a line end.
std::string HelpText();
std::string VersionText();
// For Action::Usage: the mistake (an argument not understood, or an option that does not go
// with --dose) and the forms of the command.
std::string UsageLine(const Command& command);

// The exit statuses besides 0: the program could not start or could not read the norms
// (1), a wrong argument, as usual for command-line mistakes (2), an answer that could not
// be written out whole, to a full disk or a closed pipe (3).
inline constexpr int kFailureStatus = 1;
inline constexpr int kUsageStatus = 2;
inline constexpr int kOutputStatus = 3;

// The line that says why an answer could not be written; `reason` is the system's.
std::string OutputFailureLine(std::string_view reason);

}  // namespace vand
