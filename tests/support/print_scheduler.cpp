/*
 * Runs a CUPS scheduler of the test's own, with its files under one directory, and a loopback
 * socket that takes a job's bytes as a network printer would. WhyNot is to be asked first; Start
 * then writes the configuration, spawns cupsd and waits until its socket accepts, and only after
 * that can queues be added and clients run. Clients find this scheduler through their environment.
 * The functions at the end cut the PDF and its title out of the output and turn the CP866 sheet
 * into lines to compare them with.
 */
#include "support/print_scheduler.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"
#include "text/cp866.h"

extern char** environ;

namespace vand::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Searches fixed directories and not PATH, which may leave out the sbin ones for an ordinary user.
// The first executable found wins; an empty string means there is none.
std::string FindSystemProgram(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
    if (access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  return "";
}

// Gives the first obstacle found, or an empty string when there is none. Start does not repeat
// these checks.
std::string PrivateScheduler::WhyNot() {
  if (geteuid() != 0) return "a private cupsd needs root here";
  for (const char* program : {"cupsd", "lpadmin", "lpstat", "lp"})
    if (FindSystemProgram(program).empty())
      return std::string(program) + " is not installed (cups, cups-client, cups-bsd)";
  if (!fs::exists(kPdfDriver)) return std::string(kPdfDriver) + " is missing (cups-filters)";
  if (!fs::exists("/usr/lib/cups/filter/texttopdf")) return "texttopdf is missing (cups-filters)";
  return "";
}

::testing::AssertionResult PrivateScheduler::Start() {
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd", "client"})
    fs::create_directories(root_ / sub);
  // The filters run as the scheduler's unprivileged user and must reach the queues' files.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // cupsd reads it. Open access without authentication lets lpadmin work with no password, and the
  // kept job history is what WaitForCompletedJob looks through.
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
  const std::string cupsd = FindSystemProgram("cupsd");
  // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and not a parent that
  // ends after forking.
  std::vector<std::string> words = {cupsd, "-f", "-c", (root_ / "cupsd.conf").string(), "-s",
                                    (root_ / "cups-files.conf").string()};
  std::vector<char*> args;
  // The pointers lead into the strings of words, which must stay unchanged until the spawn. The
  // closing null ends the argument list.
  for (auto& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (root_ / "log/cupsd.out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to follow the opening of standard output, so that errors land in the same cupsd.out, which
  // Logs reads.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child the leader of a new process group, so that Stop can address the whole
  // group without reaching the test itself.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int err = posix_spawn(&pid_, cupsd.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    pid_ = -1;
    return ::testing::AssertionFailure() << "cannot start " << cupsd << ": " << std::strerror(err);
  }
  // A successful spawn does not mean that cupsd is listening yet, so its socket is tried every 20
  // ms for up to 10 seconds. If cupsd ends meanwhile, the wait is cut short and pid_ goes back to
  // -1, as it no longer names a running child.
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

void PrivateScheduler::Stop() { StopChild(pid_, 3s, /*wholeGroup=*/true); }

// CUPS_SERVER leads the clients to the private socket. The other two keep them from the machine's
// and the user's CUPS settings, which could name another server or default queue.
std::vector<std::string> PrivateScheduler::ClientEnvironment() const {
  return {"CUPS_SERVER=" + Socket(), "CUPS_SERVERROOT=" + (root_ / "client").string(),
          "HOME=" + (root_ / "client").string()};
}

// The first word is a bare program name, replaced here by its full path, so argv must not be
// empty.
ProgramRun PrivateScheduler::Client(std::vector<std::string> argv) const {
  fs::create_directories(root_ / "client");
  argv[0] = FindSystemProgram(argv[0]);
  return RunProgram(argv, EnvironmentWith(ClientEnvironment()), kPrintJobWait, /*withErrors=*/true);
}

::testing::AssertionResult PrivateScheduler::Admin(const std::vector<std::string>& argv) const {
  const ProgramRun r = Client(argv);
  if (r.Succeeded()) return ::testing::AssertionSuccess();
  std::string words;
  for (const auto& w : argv) words += w + " ";
  return ::testing::AssertionFailure() << words << "ended with " << (r.status ? r.status->code : -1) << ": "
                                       << r.output;
}

::testing::AssertionResult PrivateScheduler::WaitForCompletedJob(const std::string& queue) const {
  const auto deadline = SteadyClock::now() + kPrintJobWait;
  std::string listing;
  while (SteadyClock::now() < deadline) {
    listing = Client({"lpstat", "-W", "completed", "-o", queue}).output;
    // lpstat names a job by queue and number, such as pdf-1. Any finished job on the queue will
    // do, an earlier one too, so a second job on the same queue is not waited for.
    if (listing.find(queue + "-") != std::string::npos) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(50ms);
  }
  return ::testing::AssertionFailure() << "no completed job on " << queue << "; jobs:\n"
                                       << Client({"lpstat", "-W", "all", "-l", "-o"}).output << "\n"
                                       << Logs();
}

::testing::AssertionResult PrivateScheduler::AddDefaultPdfQueue(const fs::path& output) const {
  // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
  // it the option would ask for encryption.
  if (auto added = Admin({"lpadmin", "-p", "pdf", "-E", "-v", "file://" + output.string(), "-P", kPdfDriver});
      !added)
    return added;
  return Admin({"lpadmin", "-d", "pdf"});
}

std::string PrivateScheduler::Logs() const {
  return ReadFile(root_ / "log/cupsd.out") + ReadFile(root_ / "log/error_log");
}

// Connects and closes again without sending a request: an accepted connection shows that cupsd is
// listening.
bool PrivateScheduler::Answers() const {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Socket();
  // The path and its closing null must fit into sun_path; a longer one counts as no answer and is
  // not cut short.
  if (path.size() >= sizeof address.sun_path) {
    close(fd);
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Port 0 lets the kernel pick a free port, read back with getsockname, so tests running side by
// side do not collide. The thread starts last, as it needs the listening socket.
SocketPrinter::SocketPrinter() {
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

// The order matters: Serve looks at stop_ at least every 50 ms while it waits, so the join ends
// soon, and the socket is closed only when no thread polls it.
SocketPrinter::~SocketPrinter() {
  stop_ = true;
  thread_.join();
  close(fd_);
}

// Serve sets done_ after its last append, so the bytes are read only once they are complete. No
// value means the connection did not finish in time; an empty string means it brought nothing.
std::optional<std::string> SocketPrinter::Received(std::chrono::milliseconds timeout) {
  const auto deadline = SteadyClock::now() + timeout;
  while (!done_ && SteadyClock::now() < deadline) std::this_thread::sleep_for(20ms);
  if (!done_) return std::nullopt;
  return received_;
}

// Takes a single connection and reads until the sender closes it. The short polls stand in for
// blocking calls, which would not notice stop_.
void SocketPrinter::Serve() {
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

// Drops what the queue wrote ahead of the PDF signature; without a signature the result is empty.
std::string PdfOf(const std::string& queueOutput) {
  const std::size_t start = queueOutput.find("%PDF-");
  return start == std::string::npos ? "" : queueOutput.substr(start);
}

std::vector<std::string> SheetLines(const std::string& sheet) {
  const std::string text = Cp866TextToUtf8(sheet);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    // A closing CR LF adds no empty line: "A\r\nB\r\n" gives A and B. Without one, the count
    // passed is larger than what remains and substr takes the rest.
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

std::string PdfTitle(const std::string& pdf) {
  const std::size_t at = pdf.find("/Title <");
  if (at == std::string::npos) return "";
  std::string bytes;
  // The 8 skips the searched text itself; from there two hexadecimal digits make one byte, up to
  // the closing bracket.
  for (std::size_t i = at + 8; i + 1 < pdf.size() && pdf[i] != '>'; i += 2)
    bytes += static_cast<char>(std::stoi(pdf.substr(i, 2), nullptr, 16));
  // The mark FE FF announces two bytes a character: 04 14 becomes U+0414. Without it the bytes are
  // returned undecoded.
  if (bytes.starts_with("\xFE\xFF")) {  // UTF-16BE
    std::string utf8;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      AppendUtf8(utf8, static_cast<char32_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                             static_cast<unsigned char>(bytes[i + 1])));
    return utf8;
  }
  return bytes;
}

}  // namespace vand::test
