#pragma once
// The default printer of Windows through the spooler: the sheet as GDI text in a
// monospaced font that holds Cyrillic and the box lines, one page; with
// VANDORISEMA_PRINT=raw its CP866 bytes as a RAW job for a printer that holds the code page.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/printer.h"

namespace vand {

// The sheet's lines as the printer shows them (UTF-16, line ends taken off).
std::wstring SheetLine(std::string_view cp866Line);

// What the spooling, which runs beside the wait, and the wait share: the spooler's job
// once it has one, and whether the wait has given the print up.
struct SpoolState {
  std::atomic<unsigned long> jobId{0};
  std::atomic<bool> abandoned{false};
  std::atomic<bool> done{false};
  PrintOutcome outcome = PrintOutcome::Failed;  // read only once `done`
};

// Runs `spool` on a thread of its own while `wait` is asked again and again; the spooler's
// calls cannot be interrupted, and a driver or a network printer may keep them for long.
// A wait that gives up, or throws, marks the state abandoned and calls `cancel`, which
// takes the job out of the spooler; the spooling is then left to end by itself. Without
// a wait the spooling is simply awaited.
PrintOutcome SpoolBesideTheWait(std::function<PrintOutcome(SpoolState&)> spool, const PrintWait& wait,
                                const std::function<void(SpoolState&)>& cancel);

class SpoolerPrinter final : public Printer {
 public:
  explicit SpoolerPrinter(PrintMode mode = PrintModeFromEnvironment()) : mode_(mode) {}
  // No default printer: NotStarted; a job the spooler refused or broke off: Failed; the
  // wait gave up: GivenUp, with the job deleted from the queue.
  PrintOutcome Print(std::string_view title, std::string_view sheet, const PrintWait& wait = {}) override;

 private:
  PrintMode mode_;
};

}  // namespace vand
