#pragma once
// The printer: the system's print queue, reached through `lp`.

#include <string>

namespace vand {

enum class PrintOutcome { Printed, NotStarted, Failed };

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands the file to the printer and waits until it has been handed over.
  virtual PrintOutcome Print(const std::string& path) = 0;
};

// Runs `lp FILE` without a shell, its output discarded, and waits for it. A stop signal
// meanwhile ends lp with everything it started and throws TerminalClosed.
class LpPrinter final : public Printer {
 public:
  PrintOutcome Print(const std::string& path) override;
};

}  // namespace vand
