#pragma once
// The printer: the machine's print queue (lp on the POSIX system, the spooler on Windows).

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vand {

// What became of a job. Printed: the print system took it. NotStarted: there is no
// spooler to run. Unavailable: the queue does not exist, there is none, it takes no jobs,
// or the print system is not there. NoAnswer: the print system did not answer. Forbidden:
// this user may not print there. Failed: refused for another reason, or cut short.
// Unknown: the spooler ran, but whether it took the job could not be learnt. GivenUp: the
// wait said to stop before lp had ended; lp was ended with all it started.
enum class PrintOutcome { Printed, NotStarted, Failed, GivenUp, Unavailable, NoAnswer, Forbidden, Unknown };

// Called again and again while lp runs, in place of a sleep: it waits up to the time it is
// given (reading keys, which keeps the screen or the window alive), and answers false to
// give the print up. Whatever it throws ends lp first.
using PrintWait = std::function<bool(std::chrono::milliseconds)>;

// Text: the sheet goes to the queue as UTF-8 plain text, which today's queues read.
// Raw: the code-page-866 bytes go unchanged, for a printer that holds the code page itself.
enum class PrintMode { Text, Raw };

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands the sheet (CP866 text) to the printer as one job under the title (CP866) and
  // waits until it has been handed over, through `wait` when one is given.
  virtual PrintOutcome Print(std::string_view title, std::string_view sheet, const PrintWait& wait = {}) = 0;
  // What the spooler said of the last job that did not print, in its own words, as one
  // line of printable CP866 of at most 80 characters; empty when it said nothing.
  virtual std::string Reason() const { return {}; }
};

// VANDORISEMA_PRINT=raw asks for the raw mode; any other value, or none, is text.
PrintMode PrintModeFromEnvironment();

}  // namespace vand
