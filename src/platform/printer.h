#pragma once
// The printer: the system's print queue, reached through `lp`.

#include <string>
#include <string_view>
#include <vector>

namespace vand {

enum class PrintOutcome { Printed, NotStarted, Failed };

// Text: the sheet goes to the queue as UTF-8 plain text, which today's queues read.
// Raw: the code-page-866 bytes go unchanged, for a printer that holds the code page itself.
enum class PrintMode { Text, Raw };

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands the sheet (CP866 text) to the printer as one job under the title (CP866) and
  // waits until it has been handed over.
  virtual PrintOutcome Print(std::string_view title, std::string_view sheet) = 0;
};

// VANDORISEMA_PRINT=raw asks for the raw mode; any other value, or none, is text.
PrintMode PrintModeFromEnvironment();

// What lp is started with and what it reads on its standard input.
struct LpJob {
  std::vector<std::string> arguments;  // after the program name
  std::string input;
};
LpJob MakeLpJob(PrintMode mode, std::string_view title, std::string_view sheet);

// Runs lp without a shell, in a process group of its own, its output discarded, and
// writes the job to its standard input. The destination is lp's own choice (PRINTER,
// LPDEST, lpoptions). A stop signal meanwhile ends lp with everything it started and
// throws TerminalClosed; the writing never blocks, so it never keeps a stop waiting.
class LpPrinter final : public Printer {
 public:
  using StopCheck = int (*)();  // the pending stop signal, 0 when none
  explicit LpPrinter(PrintMode mode = PrintModeFromEnvironment(), StopCheck pendingStop = nullptr);
  PrintOutcome Print(std::string_view title, std::string_view sheet) override;

 private:
  PrintMode mode_;
  StopCheck pendingStop_;
};

}  // namespace vand
