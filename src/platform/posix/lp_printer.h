#pragma once
// The print queue of the POSIX system, reached through `lp`.

#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace vand {

// What lp is started with and what it reads on its standard input.
struct LpJob {
  std::vector<std::string> arguments;  // after the program name
  std::string input;
};
LpJob MakeLpJob(PrintMode mode, std::string_view title, std::string_view sheet);

// The kind of failure that lp's words (in English: lp runs in the C locale) tell, the
// closest of those above; Failed when they tell none.
PrintOutcome LpFailureOf(std::string_view said);

// The last line of what lp said on its error stream, fit for one row of the screen:
// printable CP866 only (anything else a '?'), at most 80 characters, cut between words.
std::string LpReasonOf(std::string_view said);

// Runs lp without a shell, in a process group of its own and the C locale, its output
// discarded and its error stream kept as the reason of a failure, and writes the job to
// its standard input. The destination is lp's own choice (PRINTER,
// LPDEST, lpoptions). A stop signal meanwhile ends lp with everything it started and
// throws StopRequested; the writing never blocks, so it never keeps a stop waiting.
class LpPrinter final : public Printer {
 public:
  using StopCheck = int (*)();  // the pending stop signal, 0 when none
  explicit LpPrinter(PrintMode mode = PrintModeFromEnvironment(), StopCheck pendingStop = nullptr);
  PrintOutcome Print(std::string_view title, std::string_view sheet, const PrintWait& wait = {}) override;
  std::string Reason() const override { return reason_; }

 private:
  PrintMode mode_;
  StopCheck pendingStop_;
  std::string reason_;
};

}  // namespace vand
