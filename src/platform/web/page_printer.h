#pragma once
// The printer of a page: the sheet as a page of its own, printed through the browser's
// print dialogue.

#include "platform/printer.h"

namespace vand {

class PagePrinter final : public Printer {
 public:
  // NotStarted where the program runs without a page (under node).
  PrintOutcome Print(std::string_view title, std::string_view sheet, const PrintWait& wait = {}) override;
};

}  // namespace vand
