#include "platform/posix/lp_printer.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "text/cp866.h"
#include "platform/terminal.h"
#include "support/fixtures.h"
#include "support/processes.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

using namespace std::chrono_literals;

// glibc's own IBM866 table, a second opinion on the program's.
std::string IconvCp866ToUtf8(std::string_view cp866) {
  iconv_t cd = iconv_open("UTF-8", "IBM866");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no IBM866 in iconv");
  std::string in(cp866), out(cp866.size() * 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv refused the text");
  out.resize(out.size() - dstLeft);
  return out;
}

TEST(PrintedText, IsTheSheetInUtf8LineForLine) {
  // Every code that can stand in a line of a sheet: all but the control codes.
  std::string everyCode;
  for (int code = 0x20; code < 0x100; ++code)
    if (code != 0x7F) everyCode += static_cast<char>(code);
  EXPECT_EQ(Cp866TextToUtf8(everyCode), IconvCp866ToUtf8(everyCode));

  for (const char* name : {"sheet_with_concentration.txt", "sheet_without_concentration.txt",
                           "sheet_wide_absolute_requirement.txt"}) {
    SCOPED_TRACE(name);
    const std::string sheet = test::FixtureBytes("output", name);
    ASSERT_GT(sheet.size(), 1000u);
    const std::string text = Cp866TextToUtf8(sheet);
    EXPECT_EQ(text, IconvCp866ToUtf8(sheet));
    // The frame in its Unicode box-drawing forms, CR LF kept and nothing after the last.
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "╔════════════════════════════════════════════════════════════════════╗");
    EXPECT_NE(text.find("\r\n╟────────────────────────────────────────────────────────────────────╢\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n╚════════════════════════════════════════════════════════════════════╝\r\n"));
    EXPECT_EQ(Utf8ToCp866(text), sheet);  // nothing lost on the way
  }
}

TEST(PrintMode, OnlyRawAsksForRaw) {
  const char* previous = std::getenv("VANDORISEMA_PRINT");
  const std::string kept = previous ? previous : "";
  struct Case {
    const char* value;  // nullptr: not set
    PrintMode mode;
  };
  for (const Case& c : {Case{nullptr, PrintMode::Text}, Case{"raw", PrintMode::Raw}, Case{"RAW", PrintMode::Text},
                        Case{"raw ", PrintMode::Text}, Case{"", PrintMode::Text}, Case{"text", PrintMode::Text}}) {
    if (c.value) {
      setenv("VANDORISEMA_PRINT", c.value, 1);
    } else {
      unsetenv("VANDORISEMA_PRINT");
    }
    EXPECT_EQ(PrintModeFromEnvironment(), c.mode) << (c.value ? c.value : "(not set)");
  }
  if (previous) {
    setenv("VANDORISEMA_PRINT", kept.c_str(), 1);
  } else {
    unsetenv("VANDORISEMA_PRINT");
  }
}

// A stand-in `lp` first on PATH; it notes its arguments one a line and what it read.
struct LpPrinterTest : ::testing::Test {
  void SetUp() override {
    previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
  }
  void TearDown() override { setenv("PATH", previousPath.c_str(), 1); }
  void StandIn(const std::string& body) { test::StandInLp(dir, body + "\n"); }
  std::vector<std::string> Arguments() const {
    std::ifstream in(dir / "args");
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
  std::string previousPath;
};

constexpr const char* kRecordingLp =
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args\n/bin/cat > input\necho queued; echo noise >&2";

TEST_F(LpPrinterTest, HandsTheJobToLpOnItsStandardInput) {
  StandIn(kRecordingLp);
  const std::string_view sheet = "╔══╗\r\n║ Натpий: 10% p-p ║ $(x) `y`\r\n╚══╝\r\n"_cp;
  struct Case {
    PrintMode mode;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {PrintMode::Text, {"-t", "Вандорисема: Натpий", "-o", "document-format=text/plain"},
       "╔══╗\r\n║ Натpий: 10% p-p ║ $(x) `y`\r\n╚══╝\r\n"},
      {PrintMode::Raw, {"-t", "Вандорисема: Натpий", "-o", "raw"}, std::string(sheet)},
  };
  for (const Case& c : cases) {
    LpPrinter printer(c.mode);
    EXPECT_EQ(printer.Print("Вандорисема: Натpий"_cp, sheet), PrintOutcome::Printed);
    EXPECT_EQ(Arguments(), c.arguments);
    EXPECT_EQ(dir.Read("input"), c.input);
    // lp's talk goes nowhere: not into the program's terminal, not into a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);  // bin, args, input
  }
}

TEST_F(LpPrinterTest, AnLpThatCannotBeStartedOrFailsIsSaidSoWithItsReason) {
  LpPrinter printer(PrintMode::Text);
  EXPECT_EQ(printer.Print("t", "sheet"), PrintOutcome::NotStarted);  // none on PATH
  EXPECT_EQ(printer.Reason(), "lp: No such file or directory");
  std::filesystem::create_directory(dir / "bin");
  dir.Write("bin/lp", "#!/bin/sh\n");
  EXPECT_EQ(printer.Print("t", "sheet"), PrintOutcome::NotStarted);  // not executable
  EXPECT_EQ(printer.Reason(), "lp: Permission denied");
  StandIn("/bin/cat > /dev/null; exit 1");
  EXPECT_EQ(printer.Print("t", "sheet"), PrintOutcome::Failed);
  EXPECT_EQ(printer.Reason(), "");
  // lp speaks English, whatever the program's locale, so that its words can be told.
  StandIn("/bin/cat > /dev/null; echo \"$LC_ALL\" > locale\n"
          "echo 'lp: Error - The printer or class does not exist.' >&2; echo >&2; exit 1");
  EXPECT_EQ(printer.Print("t", "sheet"), PrintOutcome::Unavailable);
  EXPECT_EQ(printer.Reason(), "lp: Error - The printer or class does not exist.");
  EXPECT_EQ(dir.Read("locale"), "C.UTF-8\n");
  // A print that goes through keeps no reason.
  StandIn("/bin/cat > /dev/null; echo 'lp: warning' >&2");
  EXPECT_EQ(printer.Print("t", "sheet"), PrintOutcome::Printed);
  EXPECT_EQ(printer.Reason(), "");
}

// lp's end cannot be waited for where SIGCHLD is ignored (the program puts it right at
// its start): a whole job is then neither printed nor failed, but unknown.
TEST_F(LpPrinterTest, AnLpWhoseEndCannotBeHadIsUnknownNotFailed) {
  struct sigaction ignore{}, kept{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGCHLD, &ignore, &kept);
  LpPrinter printer(PrintMode::Raw);
  StandIn("/bin/cat > /dev/null");
  const PrintOutcome whole = printer.Print("t", "sheet");
  StandIn("exit 0");
  const PrintOutcome cutShort = printer.Print("t", std::string(4 << 20, 'x'));
  sigaction(SIGCHLD, &kept, nullptr);
  EXPECT_EQ(whole, PrintOutcome::Unknown);
  EXPECT_EQ(cutShort, PrintOutcome::Failed);
}

// What lp (CUPS 2) says, and the failure it is told as.
TEST(LpFailure, IsTheClosestKindThatLpsWordsTell) {
  struct Case {
    const char* said;
    PrintOutcome outcome;
  };
  const Case cases[] = {
      {"lp: Error - The printer or class does not exist.\n", PrintOutcome::Unavailable},
      {"lp: Error - No default destination.\n", PrintOutcome::Unavailable},
      {"lp: PRINTER environment variable names default destination that does not exist.\n", PrintOutcome::Unavailable},
      {"lp: Error - Destination \"pdf\" is not accepting jobs.\n", PrintOutcome::Unavailable},
      {"lp: Error - Scheduler is not running.\n", PrintOutcome::Unavailable},
      {"lp: Error - scheduler not responding.\n", PrintOutcome::NoAnswer},
      {"lp: Error - Forbidden\n", PrintOutcome::Forbidden},
      {"lp: Error - client-error-not-authorized\n", PrintOutcome::Forbidden},
      {"lp: Error - Bad document-format \"text/plain\".\n", PrintOutcome::Failed},
      {"", PrintOutcome::Failed},
  };
  for (const Case& c : cases) EXPECT_EQ(LpFailureOf(c.said), c.outcome) << c.said;
}

TEST(LpReason, IsItsLastLineInPrintableCp866WithinARow) {
  struct Case {
    std::string said;
    std::string reason;  // CP866
  };
  const Case cases[] = {
      {"lp: first\nlp: Error - No default destination.\n\n  \n", "lp: Error - No default destination."},
      {"\tlp: Печать невозможна\r\n", std::string("lp: Печать невозможна"_cp)},
      // Terminal sequences, C1 controls, invalid UTF-8 and characters beyond the code page.
      {"\x1b[2Jlp: \xc2\x9d" "0;x\xc2\x9c \xff\xfe € ok", "?[2Jlp: ?0;x? ?? ? ok"},
      // Too long for a row: without "Error - ", then cut between words.
      {"lp: Error - PRINTER environment variable names default destination that does not exist.\n",
       "lp: PRINTER environment variable names default destination that does not exist."},
      {"lp: Error - " + std::string(30, 'x') + " " + std::string(60, 'y'), "lp: " + std::string(30, 'x') + "..."},
      {std::string(100, 'x'), std::string(77, 'x') + "..."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LpReasonOf(c.said), c.reason) << c.said;
}

// An lp that goes before it has read the whole job: the job is not printed, and the
// program (here the test, whose SIGPIPE is not ignored) lives on.
TEST_F(LpPrinterTest, AnLpThatLeavesEarlyFailsTheJob) {
  const std::string large(4 << 20, 'x');  // far more than a socket buffer holds
  LpPrinter printer(PrintMode::Raw);
  for (const char* body : {"exit 0", "/usr/bin/head -c 100 > /dev/null; exit 0", "exit 2"}) {
    StandIn(body);
    EXPECT_EQ(printer.Print("t", large), PrintOutcome::Failed) << body;
  }
}

// Processes of the group that have not ended, zombies not counted.
std::size_t LiveMembersOfGroup(int group) {
  return test::LiveProcesses([&](const test::ProcessStat& p) { return p.group == group; }).size();
}

std::atomic<bool> gStopAsked{false};
int AskedStop() { return gStopAsked.load() ? SIGTERM : 0; }

// An lp that reads nothing with a job larger than any buffer: the program is not stuck in
// a write, the stop ends lp with everything it started.
TEST_F(LpPrinterTest, AStopEndsAnLpThatReadsNothing) {
  StandIn("echo $$ > group\n/bin/sleep 30\n");
  const std::string large(4 << 20, 'x');
  LpPrinter printer(PrintMode::Raw, AskedStop);
  gStopAsked = false;
  const auto start = std::chrono::steady_clock::now();
  std::thread stopper([this] {
    while (dir.Read("group").empty()) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);  // lp is settled in its sleep, the job half sent
    gStopAsked = true;
  });
  try {
    const PrintOutcome outcome = printer.Print("t", large);
    ADD_FAILURE() << "the stop was not acted on: outcome " << static_cast<int>(outcome);
  } catch (const StopRequested& closed) {
    EXPECT_EQ(closed.signal, SIGTERM);
  }
  stopper.join();
  // Well before lp's sleep would have ended by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The shell and its sleep are gone (the sleep, orphaned, may stay a zombie a moment).
  const int group = std::stoi(dir.Read("group"));
  const auto gone = std::chrono::steady_clock::now() + 5s;
  while (LiveMembersOfGroup(group) > 0 && std::chrono::steady_clock::now() < gone)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(LiveMembersOfGroup(group), 0u);
}

// The caller's wait takes the place of the printer's sleeps: when it gives up, or throws
// (a stop, a closed window), lp and all it started are ended at once.
TEST_F(LpPrinterTest, AWaitThatGivesUpEndsLpWithAllItStarted) {
  StandIn("echo $$ > group\n/bin/sleep 1000\n");
  LpPrinter printer(PrintMode::Raw);
  struct Case {
    bool throws;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    std::filesystem::remove(dir / "group");
    int waits = 0;
    const PrintWait wait = [&](std::chrono::milliseconds d) {
      ++waits;
      std::this_thread::sleep_for(d);
      if (dir.Read("group").empty()) return true;  // lp has not settled yet
      if (c.throws) throw StopRequested(0);
      return false;
    };
    const auto start = std::chrono::steady_clock::now();
    if (c.throws) {
      EXPECT_THROW(printer.Print("t", "sheet", wait), StopRequested);
    } else {
      EXPECT_EQ(printer.Print("t", "sheet", wait), PrintOutcome::GivenUp);
    }
    EXPECT_GT(waits, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    const int group = std::stoi(dir.Read("group"));
    const auto gone = std::chrono::steady_clock::now() + 5s;
    while (LiveMembersOfGroup(group) > 0 && std::chrono::steady_clock::now() < gone)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(LiveMembersOfGroup(group), 0u) << "throws " << c.throws;
  }
}

}  // namespace
}  // namespace vand
