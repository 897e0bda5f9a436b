// Printing through a real print scheduler, the test's own (support/print_scheduler.h). A
// consultation printed through the program in a pseudo-terminal must come out of a PDF
// queue as the sheet's Cyrillic lines in their frame, and out of a raw queue as exactly
// the sheet's CP866 bytes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/pdf_text.h"
#include "support/print_scheduler.h"
#include "support/sheet_of.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 5s;  // one screen of the program

// The sheet of the consultation the tests print (age group 14, 70 kg, 12 hours, sodium
// at 130 mmol/l), as the program saves it.
std::string SodiumSheet() { return FixtureBytes("core", "sheet_sodium.txt"); }

struct PrintQueueE2e : ::testing::Test {
  void SetUp() override {
    const std::string why = PrivateScheduler::WhyNot();
    if (!why.empty()) GTEST_SKIP() << "no print scheduler: " << why;
    dir.CopyData("baza.dat");
    ASSERT_TRUE(scheduler.Start());
  }

  // The program with lp finding this scheduler only; `extra` adds or overrides entries.
  void StartProgram(const std::vector<std::string>& extra = {}) {
    auto env = DefaultTerminalEnvironment();
    env.push_back("PRINTER");  // removed: the destination is the scheduler's default
    env.push_back("LPDEST");
    env.push_back("VANDORISEMA_PRINT");
    for (const auto& e : scheduler.ClientEnvironment()) env.push_back(e);
    for (const auto& e : extra) env.push_back(e);
    fs::create_directories(spool / "client");
    pty.Start({VAND_BINARY}, dir.Path(), 25, 80, env);
  }

  void Expect(std::string_view text) { ASSERT_TRUE(Shows(pty, text, kWait)); }

  // As the keys have it (by default age group 14, 70 kg, 12 hours, sodium at 130 mmol/l),
  // the results, then print.
  void PrintOneConsultation(ConsultationKeys keys = {}) {
    keys.print = true;
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::OutputList));
    ASSERT_TRUE(pty.WaitForQuiet(150ms));  // the list drawn whole
    results = pty.ScreenText();
    Answer(pty, keys, ConsultationScreen::OutputList);
  }

  // The lines of the PDF the queue made of the one job, each as the sheet has it.
  void ExpectPdfShows(const std::string& sheet, const std::string& title) {
    ASSERT_TRUE(scheduler.WaitForCompletedJob("pdf"));
    const std::string file = ReadFile(spool / "printed.pdf");
    const std::string pdf = PdfOf(file);
    ASSERT_NE(pdf, "") << "no PDF in the queue's output (" << file.size() << " bytes)";
    std::vector<PdfLine> printed;
    try {
      printed = PdfTextLines(pdf);
    } catch (const PdfUnreadable& e) {
      FAIL() << "the PDF cannot be read back: " << e.what();
    }
    const std::vector<std::string> expected = SheetLines(sheet);
    std::string shown;
    for (const PdfLine& line : printed) shown += line.Text() + "\n";
    ASSERT_EQ(printed.size(), expected.size()) << shown;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(printed[i].Shows(expected[i])) << "line " << i + 1 << ":\n  printed  " << printed[i].Text()
                                                 << "\n  expected " << expected[i];
    EXPECT_EQ(PdfTitle(pdf), title);
  }

  TempDir dir;    // the program's working directory
  TempDir spool;  // the scheduler's
  PrivateScheduler scheduler{spool.Path()};
  PtySession pty;
  std::string results;  // the screen of the output list over the results
};

TEST_F(PrintQueueE2e, APdfQueuePrintsTheSheetInCyrillicWithItsFrame) {
  ASSERT_TRUE(scheduler.AddDefaultPdfQueue(spool / "printed.pdf"));
  StartProgram();
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  // Queued: the program is back at the ion list, no explanation in between.
  Expect("Для какого иона pасчет?");
  EXPECT_FALSE(pty.Find("Device")) << pty.ScreenText();
  ASSERT_EQ(SheetLines(SodiumSheet()).size(), 17u);
  ExpectPdfShows(SodiumSheet(), "Вандорисема: Натpий");
}

// The cautions reach the paper: under the frame, the heading and each caution whole,
// the longest, of 78 characters, on one line.
TEST_F(PrintQueueE2e, APdfQueuePrintsTheCautionsUnderTheSheet) {
  ASSERT_TRUE(scheduler.AddDefaultPdfQueue(spool / "printed.pdf"));
  StartProgram();
  const ConsultationInput potassium{14, 300, 24, kIonPotassium, 1.9f};
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation(KeysOf(potassium)));
  Expect("Для какого иона pасчет?");
  const std::vector<std::string> block = {
      "ОСТОРОЖНО:", "Калий: 19.0 ммоль/ч (>10): за 24 ч не более 240.0 мл, остаток на след. сутки",
      "Калий: 456.0 ммоль/сут (>200): за 24 ч не более 200 ммоль, остаток завтра",
      "Калий 1.9 ммоль/л (<2.5): непрерывный мониторинг ЭКГ; проверить, восполнить Mg",
      "KCl только разведенным: от 11400 мл в вену (247 мл/ч, 46 ч), от 5700 мл в ЦВК"};
  ExpectPdfShows(FrameOf(potassium) + LinesOf(block, false), "Вандорисема: Калий");
}

TEST_F(PrintQueueE2e, ARawQueueReceivesTheCodePageBytes) {
  SocketPrinter printer;
  ASSERT_TRUE(scheduler.Admin(
      {"lpadmin", "-p", "raw", "-E", "-v", "socket://127.0.0.1:" + std::to_string(printer.Port())}));
  // The destination named by PRINTER, as the README says lp takes it.
  StartProgram({"PRINTER=raw", "VANDORISEMA_PRINT=raw"});
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  Expect("Для какого иона pасчет?");
  const auto received = printer.Received(kPrintJobWait);
  ASSERT_TRUE(received.has_value()) << scheduler.Logs();
  EXPECT_EQ(*received, SodiumSheet());
}

// The print system refuses the job: lp says so with its exit status and its words, and
// the doctor is told the closest explanation with lp's words beneath it on row 24, the
// results kept.
struct Refusal {
  const char* why;
  std::vector<std::string> environment;  // for the program
  bool queueRejects;
  const char* english;  // row 12
  const char* russian;  // row 13
  const char* said;     // lp's words on row 24
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.why; }

struct RefusedPrint : PrintQueueE2e, ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedPrint, IsExplainedAndKeepsTheResults) {
  const fs::path output = spool / "printed.pdf";
  ASSERT_TRUE(scheduler.AddDefaultPdfQueue(output));
  if (GetParam().queueRejects) {
    ASSERT_TRUE(scheduler.Admin({"cupsreject", "pdf"}));
  }
  std::vector<std::string> env = GetParam().environment;
  for (std::string& e : env)
    if (e == "CUPS_SERVER=") e += (spool / "none.sock").string();  // a scheduler that is not there
  StartProgram(env);
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  const Refusal& c = GetParam();
  const auto shown = [&](const PtySession& p) { return p.Find(c.english) && p.Find(c.russian) && p.Find(c.said); };
  ASSERT_TRUE(pty.WaitFor(shown, kWait)) << pty.ScreenText();
  EXPECT_EQ(pty.Find(c.english)->row, 12);
  EXPECT_EQ(pty.Find(c.russian)->row, 13);
  EXPECT_EQ(pty.Find(c.said)->row, 24);
  // A key: the output list over the same results, the box gone without a trace.
  pty.Send(" ");
  ASSERT_TRUE(ShowsAgain(pty, results));
  EXPECT_EQ(scheduler.Client({"lpstat", "-W", "all", "-o"}).output, "");  // nothing was queued
  EXPECT_FALSE(fs::exists(output));
}

constexpr const char* kUnavailable = "Device unavailable";
constexpr const char* kDoesNotExist = "Устpойство недоступно (не существует)";

const Refusal kRefusals[] = {
    {"AQueueThatRejectsJobs", {}, true, kUnavailable, kDoesNotExist, "lp: Destination \"pdf\" is not accepting jobs."},
    {"ADestinationThatDoesNotExist", {"PRINTER=nosuchqueue"}, false, kUnavailable, kDoesNotExist,
     "lp: PRINTER environment variable names default destination that does not exist."},
    {"ASchedulerThatIsDown", {"CUPS_SERVER="}, false, kUnavailable, kDoesNotExist, "lp: Error - No default destination."},
};

INSTANTIATE_TEST_SUITE_P(, RefusedPrint, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.why); });

}  // namespace
}  // namespace vand::test
