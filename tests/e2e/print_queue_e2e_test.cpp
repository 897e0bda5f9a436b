// Printing through a real print scheduler: a private cupsd in a temporary directory of
// its own (configuration, spool, cache, state and logs there, a Unix socket its only
// door), found by lp through CUPS_SERVER. A consultation printed through the program in a
// pseudo-terminal must come out of a PDF queue as the sheet's Cyrillic lines in their
// frame, and out of a raw queue as exactly the sheet's CP866 bytes. Nothing of the
// machine's own print system is touched, and the scheduler is stopped by its process id
// whatever happens.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "text/cp866.h"
#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/pdf_text.h"
#include "support/processes.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

extern char** environ;

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kWait = 5s;        // one screen of the program
constexpr auto kJobWait = 30s;    // a job through the filters, on a loaded machine

constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// The sheet of the consultation the tests print (age group 14, 70 kg, 12 hours, sodium
// at 130 mmol/l), as the program saves it.
std::string SodiumSheet() { return FixtureBytes("core", "sheet_sodium.txt"); }

std::string FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
    if (access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  return "";
}

// Runs a command without a shell, with entries of its own in the environment; its output
// and errors together.
ProgramRun RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  return RunProgram(argv, EnvironmentWith(extraEnv), kJobWait, /*withErrors=*/true);
}

// A cupsd of the test's own. The destructor stops it by its process id.
class PrivateScheduler {
 public:
  explicit PrivateScheduler(const fs::path& root) : root_(root) {}
  ~PrivateScheduler() { Stop(); }
  PrivateScheduler(const PrivateScheduler&) = delete;
  PrivateScheduler& operator=(const PrivateScheduler&) = delete;

  // Why no scheduler can be started here; empty when one can.
  static std::string WhyNot() {
    if (geteuid() != 0) return "a private cupsd needs root here";
    for (const char* program : {"cupsd", "lpadmin", "lpstat", "lp"})
      if (FindProgram(program).empty()) return std::string(program) + " is not installed (cups, cups-client, cups-bsd)";
    if (!fs::exists(kPdfDriver)) return std::string(kPdfDriver) + " is missing (cups-filters)";
    if (!fs::exists("/usr/lib/cups/filter/texttopdf")) return "texttopdf is missing (cups-filters)";
    return "";
  }

  // Writes the configuration, starts cupsd and waits until its socket answers.
  ::testing::AssertionResult Start() {
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) fs::create_directories(root_ / sub);
    // The filters run as the scheduler's unprivileged user and must reach the queues' files.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(root_ / "cupsd.conf") << "Listen " << Socket() << "\n"
                                        << "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                           "MaxJobTime 60\nJobRetryLimit 0\nPreserveJobHistory Yes\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                           "    Allow all\n  </Limit>\n</Policy>\n";
    std::ofstream(root_ / "cups-files.conf") << "ServerRoot " << root_.string() << "\n"
                                             << "RequestRoot " << (root_ / "spool").string() << "\n"
                                             << "TempDir " << (root_ / "spool/tmp").string() << "\n"
                                             << "CacheDir " << (root_ / "cache").string() << "\n"
                                             << "StateDir " << (root_ / "state").string() << "\n"
                                             << "AccessLog " << (root_ / "log/access_log").string() << "\n"
                                             << "ErrorLog " << (root_ / "log/error_log").string() << "\n"
                                             << "PageLog " << (root_ / "log/page_log").string() << "\n"
                                             << "Printcap " << (root_ / "printcap").string() << "\n"
                                             << "FileDevice Yes\n";
    const std::string cupsd = FindProgram("cupsd");
    std::vector<std::string> words = {cupsd, "-f", "-c", (root_ / "cupsd.conf").string(), "-s",
                                      (root_ / "cups-files.conf").string()};
    std::vector<char*> args;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (root_ / "log/cupsd.out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int err = posix_spawn(&pid_, cupsd.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      pid_ = -1;
      return ::testing::AssertionFailure() << "cannot start " << cupsd << ": " << std::strerror(err);
    }
    const auto deadline = SteadyClock::now() + 10s;
    while (SteadyClock::now() < deadline) {
      if (Answers()) return ::testing::AssertionSuccess();
      if (WaitForChild(pid_, 0ms)) {
        pid_ = -1;
        return ::testing::AssertionFailure() << "cupsd ended at once:\n" << Logs();
      }
      std::this_thread::sleep_for(20ms);
    }
    return ::testing::AssertionFailure() << "cupsd does not answer on " << Socket() << ":\n" << Logs();
  }

  // A filter or backend still running in its group goes with it.
  void Stop() { StopChild(pid_, 3s, /*wholeGroup=*/true); }

  std::string Socket() const { return (root_ / "cups.sock").string(); }

  // What a client of this scheduler, and nothing else, needs in its environment: the
  // socket, and a configuration directory and home without client.conf or lpoptions.
  std::vector<std::string> ClientEnvironment() const {
    return {"CUPS_SERVER=" + Socket(), "CUPS_SERVERROOT=" + (root_ / "client").string(),
            "HOME=" + (root_ / "client").string()};
  }

  ProgramRun Client(std::vector<std::string> argv) const {
    fs::create_directories(root_ / "client");
    argv[0] = FindProgram(argv[0]);
    return RunCommand(argv, ClientEnvironment());
  }

  ::testing::AssertionResult Admin(const std::vector<std::string>& argv) const {
    const ProgramRun r = Client(argv);
    if (r.Succeeded()) return ::testing::AssertionSuccess();
    std::string words;
    for (const auto& w : argv) words += w + " ";
    return ::testing::AssertionFailure() << words << "ended with " << (r.status ? r.status->code : -1) << ": "
                                         << r.output;
  }

  // Waits until a job has completed; false (with the logs) when it has not in time.
  ::testing::AssertionResult WaitForCompletedJob(const std::string& queue) const {
    const auto deadline = SteadyClock::now() + kJobWait;
    std::string listing;
    while (SteadyClock::now() < deadline) {
      listing = Client({"lpstat", "-W", "completed", "-o", queue}).output;
      if (listing.find(queue + "-") != std::string::npos) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "no completed job on " << queue << "; jobs:\n"
                                         << Client({"lpstat", "-W", "all", "-l", "-o"}).output << "\n"
                                         << Logs();
  }

  // The queue "pdf", the default, writing its PDF into `output`.
  ::testing::AssertionResult AddDefaultPdfQueue(const fs::path& output) const {
    if (auto added = Admin({"lpadmin", "-p", "pdf", "-E", "-v", "file://" + output.string(), "-P", kPdfDriver}); !added)
      return added;
    return Admin({"lpadmin", "-d", "pdf"});
  }

  std::string Logs() const {
    return ReadFile(root_ / "log/cupsd.out") + ReadFile(root_ / "log/error_log");
  }

 private:
  bool Answers() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Socket();
    if (path.size() >= sizeof address.sun_path) {
      close(fd);
      return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  fs::path root_;
  pid_t pid_ = -1;
};

// A printer on a socket of 127.0.0.1 with a port chosen by the kernel: it takes one
// connection and keeps what comes through it.
class SocketPrinter {
 public:
  SocketPrinter() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no listening socket on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SocketPrinter() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  // The bytes of the one job, once the scheduler has closed the connection.
  std::optional<std::string> Received(std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (!done_ && SteadyClock::now() < deadline) std::this_thread::sleep_for(20ms);
    if (!done_) return std::nullopt;
    return received_;
  }

 private:
  void Serve() {
    int connection = -1;
    while (!stop_ && connection < 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (connection < 0) return;
    char buffer[4096];
    while (!stop_) {
      pollfd p{connection, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(connection, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    close(connection);
    done_ = true;
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::string received_;
};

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

  // Age group 14, 70 kg, 12 hours, sodium at 130 mmol/l, the results, then print.
  void PrintOneConsultation() {
    ConsultationKeys keys;
    keys.print = true;
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::OutputList));
    ASSERT_TRUE(pty.WaitForQuiet(150ms));  // the list drawn whole
    results = pty.ScreenText();
    Answer(pty, keys, ConsultationScreen::OutputList);
  }

  TempDir dir;    // the program's working directory
  TempDir spool;  // the scheduler's
  PrivateScheduler scheduler{spool.Path()};
  PtySession pty;
  std::string results;  // the screen of the output list over the results
};

// The lines of the sheet as they are to be printed: UTF-8, without their CR LF.
std::vector<std::string> SheetLines(const std::string& sheet) {
  const std::string text = Cp866TextToUtf8(sheet);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The PDF's document title, as its Info dictionary holds it.
std::string PdfTitle(const std::string& pdf) {
  const std::size_t at = pdf.find("/Title <");
  if (at == std::string::npos) return "";
  std::string bytes;
  for (std::size_t i = at + 8; i + 1 < pdf.size() && pdf[i] != '>'; i += 2)
    bytes += static_cast<char>(std::stoi(pdf.substr(i, 2), nullptr, 16));
  if (bytes.starts_with("\xFE\xFF")) {  // UTF-16BE
    std::string utf8;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      AppendUtf8(utf8, static_cast<char32_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])));
    return utf8;
  }
  return bytes;
}

TEST_F(PrintQueueE2e, APdfQueuePrintsTheSheetInCyrillicWithItsFrame) {
  const fs::path output = spool / "printed.pdf";
  ASSERT_TRUE(scheduler.AddDefaultPdfQueue(output));
  StartProgram();
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  // Queued: the program is back at the ion list, no explanation in between.
  Expect("Для какого иона pасчет?");
  EXPECT_FALSE(pty.Find("Device")) << pty.ScreenText();
  ASSERT_TRUE(scheduler.WaitForCompletedJob("pdf"));

  const std::string file = ReadFile(output);
  const std::size_t start = file.find("%PDF-");  // after the driver's PJL header
  ASSERT_NE(start, std::string::npos) << "no PDF in the queue's output (" << file.size() << " bytes)";
  const std::string pdf = file.substr(start);
  std::vector<PdfLine> printed;
  try {
    printed = PdfTextLines(pdf);
  } catch (const PdfUnreadable& e) {
    FAIL() << "the PDF cannot be read back: " << e.what();
  }
  const std::vector<std::string> expected = SheetLines(SodiumSheet());
  ASSERT_EQ(expected.size(), 15u);
  std::string shown;
  for (const PdfLine& line : printed) shown += line.Text() + "\n";
  ASSERT_EQ(printed.size(), expected.size()) << shown;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(printed[i].Shows(expected[i])) << "line " << i + 1 << ":\n  printed  " << printed[i].Text()
                                               << "\n  expected " << expected[i];
  EXPECT_EQ(PdfTitle(pdf), "Вандорисема: Натpий");
}

TEST_F(PrintQueueE2e, ARawQueueReceivesTheCodePageBytes) {
  SocketPrinter printer;
  ASSERT_TRUE(scheduler.Admin(
      {"lpadmin", "-p", "raw", "-E", "-v", "socket://127.0.0.1:" + std::to_string(printer.Port())}));
  // The destination named by PRINTER, as the README says lp takes it.
  StartProgram({"PRINTER=raw", "VANDORISEMA_PRINT=raw"});
  ASSERT_NO_FATAL_FAILURE(PrintOneConsultation());
  Expect("Для какого иона pасчет?");
  const auto received = printer.Received(kJobWait);
  ASSERT_TRUE(received.has_value()) << scheduler.Logs();
  EXPECT_EQ(*received, SodiumSheet());
}

// The print system refuses the job: lp says so with its exit status, and the doctor is
// told, with the results kept.
struct Refusal {
  const char* why;
  std::vector<std::string> environment;  // for the program
  bool queueRejects;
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
  const auto shown = [](const PtySession& p) { return p.Find("Device fault") && p.Find("Аппаратная ошибка"); };
  ASSERT_TRUE(pty.WaitFor(shown, kWait)) << pty.ScreenText();
  // A key: the output list over the same results, the box gone without a trace.
  pty.Send(" ");
  ASSERT_TRUE(ShowsAgain(pty, results));
  EXPECT_EQ(scheduler.Client({"lpstat", "-W", "all", "-o"}).output, "");  // nothing was queued
  EXPECT_FALSE(fs::exists(output));
}

const Refusal kRefusals[] = {
    {"AQueueThatRejectsJobs", {}, true},
    {"ADestinationThatDoesNotExist", {"PRINTER=nosuchqueue"}, false},
    {"ASchedulerThatIsDown", {"CUPS_SERVER="}, false},
};

INSTANTIATE_TEST_SUITE_P(, RefusedPrint, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.why); });

}  // namespace
}  // namespace vand::test
