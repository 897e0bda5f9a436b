#include "platform/web/page_printer.h"

#include <emscripten.h>

#include <string>

#include "text/cp866.h"

namespace vand {

namespace {

// page.js lays the sheet out in a page of its own and opens the print dialogue; the
// browser hands the page to its printers.
EM_ASYNC_JS(int, PagePrint, (const char* title, const char* text), {
  if (!Module.vandPage) return 0;
  await Module.vandPage.print(UTF8ToString(title), UTF8ToString(text));
  return 1;
});

}  // namespace

PrintOutcome PagePrinter::Print(std::string_view title, std::string_view sheet, const PrintWait&) {
  // The sheet's lines end in CR LF; the page breaks its lines itself.
  std::string text;
  for (const char c : Cp866TextToUtf8(sheet))
    if (c != '\r') text += c;
  return PagePrint(Cp866TextToUtf8(title).c_str(), text.c_str()) ? PrintOutcome::Printed : PrintOutcome::NotStarted;
}

}  // namespace vand
