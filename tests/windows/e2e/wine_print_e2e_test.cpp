// The Windows program under wine printing to the private print scheduler of the printing
// tests (support/print_scheduler.h): wine's spooler finds it through libcups, with
// CUPS_SERVER naming its socket and its queue the scheduler's default. Each test has a
// copy of the wine prefix of its own, since wine keeps the printers it finds in the
// prefix's registry, and the test without a printer must find none there.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <fstream>

#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/print_scheduler.h"
#include "support/processes.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string SodiumSheet() { return FixtureBytes("core", "sheet_sodium.txt"); }

// The words of a line with one blank between them. The font draws the hyphen and the
// soft hyphen with one glyph, which the PDF's map back to Unicode gives as the soft one.
std::string Words(std::string line) {
  for (std::size_t at; (at = line.find("\u00AD")) != std::string::npos;) line.replace(at, 2, "-");
  std::string words;
  for (char ch : line) {
    if (ch == ' ' || ch == '\f' || ch == '\r') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += ch;
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

struct WinePrintE2e : ::testing::Test {
  void SetUp() override {
    if (!fs::exists(VAND_WINE)) GTEST_SKIP() << "wine64 is not installed (" << VAND_WINE << ")";
    if (!fs::exists(VAND_WINDOWS_EXE))
      GTEST_SKIP() << "the Windows program is not built (make windows): " << VAND_WINDOWS_EXE;
    if (!fs::exists(VAND_WINEPREFIX)) GTEST_SKIP() << "no wine prefix (make windows-test makes it): " VAND_WINEPREFIX;
    const std::string why = PrivateScheduler::WhyNot();
    if (!why.empty()) GTEST_SKIP() << "no print scheduler: " << why;
    dir.CopyData("baza.dat");
    fs::copy(VAND_WINEPREFIX, prefix.Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ASSERT_TRUE(scheduler.Start());
  }
  void TearDown() override {
    // The prefix's own wineserver, before its directory goes.
    if (!fs::exists(prefix.Path() / "system.reg")) return;
    const fs::path wineserver = fs::path(VAND_WINE).parent_path() / "wineserver";
    RunProgram({wineserver.string(), "-k"}, EnvironmentWith({"WINEPREFIX=" + prefix.Path().string()}), 10s);
  }

  void StartProgram(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = {"WINEPREFIX=" + prefix.Path().string(), "WINEDEBUG=-all", "PRINTER", "LPDEST",
                                    "VANDORISEMA_PRINT"};
    for (const auto& e : scheduler.ClientEnvironment()) env.push_back(e);
    for (const auto& e : extra) env.push_back(e);
    pty.Start({VAND_WINE, VAND_WINDOWS_EXE}, dir.Path(), 25, 80, DefaultTerminalEnvironment(env));
  }

  // Age group 14, 70 kg, 12 hours, sodium at 130 mmol/l, the results, then print; back
  // at the ion list with nothing to explain once the job is queued.
  void PrintOneConsultation() {
    ConsultationKeys keys;
    keys.print = true;
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::OutputList));
    ASSERT_TRUE(pty.WaitForQuiet(300ms, 10s));
    Answer(pty, keys, ConsultationScreen::OutputList);
    ASSERT_TRUE(Shows(pty, "Для какого иона pасчет?", 20s));
    EXPECT_FALSE(pty.Find("Device")) << pty.ScreenText();
  }

  TempDir dir;     // the program's working directory
  TempDir prefix;  // the wine prefix of this test
  TempDir spool;   // the scheduler's
  PrivateScheduler scheduler{spool.Path()};
  PtySession pty;
};

TEST_F(WinePrintE2e, TheTextJobArrivesAsTheSheetInCyrillic) {
  if (FindSystemProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
  const fs::path output = spool / "printed.pdf";
  ASSERT_TRUE(scheduler.AddDefaultPdfQueue(output));
  StartProgram();
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  ASSERT_TRUE(scheduler.WaitForCompletedJob("pdf"));
  const std::string pdf = PdfOf(ReadFile(output));
  ASSERT_NE(pdf, "") << "no PDF in the queue's output";
  // The job's title is not looked at: wine's PostScript driver writes it through the
  // ANSI code page of the prefix, where every Cyrillic letter becomes '?'.
  // Wine's PostScript driver embeds the font with a map back to Unicode, so the print
  // system's own reader reads the PDF's text.
  fs::create_directories(spool / "read");
  std::ofstream(spool / "read/printed.pdf", std::ios::binary) << pdf;
  const ProgramRun text = RunProgram({FindSystemProgram("pdftotext"), "-layout", (spool / "read/printed.pdf").string(), "-"},
                                     EnvironmentWith({}), 20s);
  ASSERT_TRUE(text.Succeeded()) << text.output;
  // Its layout places the words by their position on the page, not by columns, so
  // the lines are compared word for word.
  std::vector<std::string> printed;
  for (std::size_t at = 0; at < text.output.size();) {
    std::size_t end = text.output.find('\n', at);
    if (end == std::string::npos) end = text.output.size();
    if (std::string line = Words(text.output.substr(at, end - at)); !line.empty()) printed.push_back(line);
    at = end + 1;
  }
  const std::vector<std::string> expected = SheetLines(SodiumSheet());
  ASSERT_EQ(printed.size(), expected.size()) << text.output;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(printed[i], Words(expected[i])) << "line " << i + 1;
}

// VANDORISEMA_PRINT=raw: the sheet's CP866 bytes reach a raw queue unchanged.
TEST_F(WinePrintE2e, TheRawJobArrivesAsTheCodePageBytes) {
  SocketPrinter printer;
  ASSERT_TRUE(scheduler.Admin(
      {"lpadmin", "-p", "raw", "-E", "-v", "socket://127.0.0.1:" + std::to_string(printer.Port())}));
  ASSERT_TRUE(scheduler.Admin({"lpadmin", "-d", "raw"}));
  StartProgram({"VANDORISEMA_PRINT=raw"});
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  const auto received = printer.Received(kPrintJobWait);
  ASSERT_TRUE(received.has_value()) << scheduler.Logs();
  EXPECT_EQ(*received, SodiumSheet());
}

}  // namespace
}  // namespace vand::test
