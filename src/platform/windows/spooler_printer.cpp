#include "platform/windows/spooler_printer.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include "text/cp866.h"

namespace vand {

namespace {

std::wstring Wide(std::string_view cp866) {
  std::wstring out;
  for (char ch : cp866) {
    const auto code = static_cast<std::uint8_t>(ch);
    out.push_back(static_cast<wchar_t>(code < 32 ? code : Cp866ToUnicode(code)));
  }
  return out;
}

std::optional<std::wstring> DefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> name(size);
  if (!GetDefaultPrinterW(name.data(), &size)) return std::nullopt;
  return std::wstring(name.data());
}

std::vector<std::string_view> Lines(std::string_view sheet) {
  std::vector<std::string_view> lines;
  while (!sheet.empty()) {
    const std::size_t end = sheet.find('\n');
    std::string_view line = sheet.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    sheet.remove_prefix(end + 1);
  }
  return lines;
}

PrintOutcome PrintRaw(const std::wstring& printerName, const std::wstring& title, std::string_view sheet,
                      SpoolState& state) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, nullptr)) return PrintOutcome::NotStarted;
  std::wstring docName = title, dataType = L"RAW";
  DOC_INFO_1W doc{docName.data(), nullptr, dataType.data()};
  PrintOutcome outcome = PrintOutcome::Failed;
  if (const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc)); job != 0) {
    state.jobId = job;
    DWORD written = 0;
    const bool ok = !state.abandoned && StartPagePrinter(printer) &&
                    WritePrinter(printer, const_cast<char*>(sheet.data()), static_cast<DWORD>(sheet.size()), &written) &&
                    written == sheet.size() && EndPagePrinter(printer) && !state.abandoned;
    // A job given up meanwhile is deleted rather than ended.
    if (ok && EndDocPrinter(printer))
      outcome = PrintOutcome::Printed;
    else
      AbortPrinter(printer);
  }
  ClosePrinter(printer);
  return outcome;
}

PrintOutcome PrintText(const std::wstring& printerName, const std::wstring& title, std::string_view sheet,
                       SpoolState& state) {
  HDC dc = CreateDCW(L"WINSPOOL", printerName.c_str(), nullptr, nullptr);
  if (dc == nullptr) return PrintOutcome::NotStarted;
  const std::vector<std::string_view> lines = Lines(sheet);
  // The whole sheet on one page: the lines share the printable height, with a margin of
  // two lines, and never grow beyond a 12-point line; the widest line (a caution runs to
  // 78 characters) keeps within the printable width after its margin, a character of
  // Courier New being 0.6 of its height wide.
  const int height = GetDeviceCaps(dc, VERTRES);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  int lineHeight = height / static_cast<int>(lines.size() + 4);
  if (lineHeight > dpi / 6) lineHeight = dpi / 6;
  std::size_t widest = 0;
  for (const std::string_view line : lines) widest = std::max(widest, line.size());
  const int byWidth = static_cast<int>(10 * static_cast<long long>(GetDeviceCaps(dc, HORZRES)) /
                                       (6 * static_cast<long long>(widest) + 20));
  if (lineHeight > byWidth) lineHeight = byWidth;
  HFONT font = CreateFontW(-lineHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title.c_str();
  PrintOutcome outcome = PrintOutcome::Failed;
  if (const int job = StartDocW(dc, &doc); job > 0) {
    state.jobId = static_cast<unsigned long>(job);
    bool ok = StartPage(dc) > 0;
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    for (std::size_t i = 0; ok && !state.abandoned && i < lines.size(); ++i) {
      const std::wstring text = SheetLine(lines[i]);
      ok = TextOutW(dc, lineHeight * 2, static_cast<int>(lineHeight * (i + 2)), text.c_str(),
                    static_cast<int>(text.size())) != 0;
    }
    if (old != nullptr) SelectObject(dc, old);
    ok = !state.abandoned && EndPage(dc) > 0 && ok;
    if (ok && EndDoc(dc) > 0)
      outcome = PrintOutcome::Printed;
    else
      AbortDoc(dc);
  }
  if (font != nullptr) DeleteObject(font);
  DeleteDC(dc);
  return outcome;
}

// Takes a job given up out of the queue, whatever has come of it.
void DeleteJob(const std::wstring& printerName, DWORD job) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, nullptr)) return;
  SetJobW(printer, job, 0, nullptr, JOB_CONTROL_DELETE);
  ClosePrinter(printer);
}

// How often the wait is asked while the spooler works.
constexpr int kLookEveryMs = 10;

}  // namespace

std::wstring SheetLine(std::string_view cp866Line) {
  std::wstring out;
  for (char ch : cp866Line) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (code == '\r' || code == '\n' || code == '\f') continue;
    out.push_back(static_cast<wchar_t>(Cp866ToUnicode(code)));
  }
  return out;
}

PrintOutcome SpoolBesideTheWait(std::function<PrintOutcome(SpoolState&)> spool, const PrintWait& wait,
                                const std::function<void(SpoolState&)>& cancel) {
  auto state = std::make_shared<SpoolState>();
  if (!wait) return spool(*state);
  // The thread owns what it uses, so that it may outlive a print that was given up.
  std::thread spooling([state, spool = std::move(spool)] {
    PrintOutcome outcome = PrintOutcome::Failed;
    try {
      outcome = spool(*state);
    } catch (...) {
      // A failure inside the spooling is a failed job, told as such.
    }
    state->outcome = outcome;
    state->done = true;
  });
  const auto giveUp = [&] {
    state->abandoned = true;
    cancel(*state);
    spooling.detach();
  };
  try {
    while (!state->done) {
      if (!wait(std::chrono::milliseconds(kLookEveryMs))) {
        giveUp();
        return PrintOutcome::GivenUp;
      }
    }
  } catch (...) {
    giveUp();
    throw;
  }
  spooling.join();
  return state->outcome;
}

PrintOutcome SpoolerPrinter::Print(std::string_view title, std::string_view sheet, const PrintWait& wait) {
  const std::optional<std::wstring> printer = DefaultPrinter();
  if (!printer) return PrintOutcome::NotStarted;
  const std::wstring printerName = *printer;
  const std::wstring jobName = Wide(title);
  const PrintMode mode = mode_;
  auto spool = [printerName, jobName, mode, text = std::string(sheet)](SpoolState& state) {
    return mode == PrintMode::Raw ? PrintRaw(printerName, jobName, text, state)
                                  : PrintText(printerName, jobName, text, state);
  };
  const auto cancel = [&printerName](SpoolState& state) {
    // A job not yet made is broken off by the spooling itself once it sees the mark.
    if (state.jobId != 0) DeleteJob(printerName, state.jobId);
  };
  return SpoolBesideTheWait(std::move(spool), wait, cancel);
}

}  // namespace vand
