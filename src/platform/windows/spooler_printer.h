#pragma once
// The default printer of Windows through the spooler: the sheet as GDI text in a
// monospaced font that holds Cyrillic and the box lines, one page; with
// VANDORISEMA_PRINT=raw its CP866 bytes as a RAW job for a printer that holds the code page.

#include <string>

#include "platform/printer.h"

namespace vand {

// The sheet's lines as the printer shows them (UTF-16, line ends taken off).
std::wstring SheetLine(std::string_view cp866Line);

class SpoolerPrinter final : public Printer {
 public:
  explicit SpoolerPrinter(PrintMode mode = PrintModeFromEnvironment()) : mode_(mode) {}
  // No default printer: NotStarted; a job the spooler refused or broke off: Failed.
  // The spooler takes the job at once, so there is no wait to give keys to.
  PrintOutcome Print(std::string_view title, std::string_view sheet, const PrintWait& wait = {}) override;

 private:
  PrintMode mode_;
};

}  // namespace vand
