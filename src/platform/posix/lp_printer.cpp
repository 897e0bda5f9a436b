#include "platform/posix/lp_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "text/cp866.h"

extern char** environ;

namespace vand {

namespace {

constexpr int kLookEveryMs = 10;
// lp says what went wrong in a line; more than this is not kept.
constexpr std::size_t kMostSaid = 4096;
constexpr std::size_t kReasonWidth = 80;

// lp's words in English, so that they can be told apart; the job's own text and title
// are UTF-8 whatever the locale.
constexpr const char* kLpLocale = "LC_ALL=C.UTF-8";

// What lp has said on its error stream so far, read without waiting.
void ReadSaid(sys::FileHandle& from, std::string& said) {
  char buffer[512];
  while (from.IsOpen()) {
    const ssize_t n = read(from.Fd(), buffer, sizeof buffer);
    if (n > 0) {
      said.append(buffer, std::min(static_cast<std::size_t>(n), kMostSaid - std::min(kMostSaid, said.size())));
    } else if (n == 0) {
      from.Close();
    } else if (errno != EINTR) {
      return;  // nothing more for now
    }
  }
}

// The program is being stopped: lp and whatever it started go with it, gently first.
void EndSpooler(pid_t pid) {
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);  // a stopped member acts on the SIGTERM only once it runs
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The spawn's attribute and file-action objects, released whatever happens.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool haveActions = false, haveAttributes = false;
  ~SpawnSetup() {
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
    if (haveAttributes) posix_spawnattr_destroy(&attributes);
  }
};

// Starts lp with `input` as its standard input and `errors` as its error stream; nullopt
// when it cannot be started, with the system's reason in `why`.
std::optional<pid_t> SpawnLp(const LpJob& job, int input, int errors, int& why) {
  SpawnSetup setup;
  why = posix_spawn_file_actions_init(&setup.actions);
  if (why != 0) return std::nullopt;
  setup.haveActions = true;
  posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, errors, STDERR_FILENO);
  why = posix_spawnattr_init(&setup.attributes);
  if (why != 0) return std::nullopt;
  setup.haveAttributes = true;
  // lp leads a process group of its own, so that a stop can end it with all it started;
  // it starts with the signals the program ignores (SIGPIPE, SIGXFSZ) back at their defaults.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&setup.attributes, 0);

  // Every argument is one word of its own: nothing in the title can reach a shell.
  std::string program = "lp";
  std::vector<std::string> words = job.arguments;
  std::vector<char*> argv{program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string locale = kLpLocale;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) envp.push_back(*e);
  envp.push_back(locale.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  why = posix_spawnp(&pid, "lp", &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (why != 0) return std::nullopt;
  return pid;
}

// Hands the job to a running lp through `ours` and waits for lp to end, keeping what it
// says on `errors` in `said`.
PrintOutcome FeedAndWait(pid_t pid, sys::FileHandle& ours, sys::FileHandle& errors, std::string& said,
                         const LpJob& job, const PrintWait& wait, LpPrinter::StopCheck pendingStop) {
  // The job goes over a little at a time, with a look at lp and at a stop between pieces,
  // never waiting longer than a few milliseconds at once: an lp that reads nothing, or
  // slowly, cannot keep a stop signal waiting.
  std::size_t sent = 0;
  bool handedOver = job.input.empty();
  if (handedOver) ours.Close();
  int status = 0;
  // One pause between looks: the caller's wait, else a plain sleep. A wait that gives up
  // or throws (a stop, a closed window) ends lp and all it started before going on.
  const auto pause = [&] {
    if (!wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
      return true;
    }
    bool goOn = false;
    try {
      goOn = wait(std::chrono::milliseconds(kLookEveryMs));
    } catch (...) {
      ours.Close();
      EndSpooler(pid);
      throw;
    }
    if (!goOn) {
      ours.Close();
      EndSpooler(pid);
    }
    return goOn;
  };
  for (;;) {
    if (const int sig = pendingStop()) {
      ours.Close();
      EndSpooler(pid);
      throw StopRequested(sig);
    }
    ReadSaid(errors, said);
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // lp has ended unseen (a SIGCHLD that is ignored reaps it): a job cut short was not
    // printed, but of a whole one nothing tells whether lp took it or failed.
    if (done < 0 && errno != EINTR) return handedOver ? PrintOutcome::Unknown : PrintOutcome::Failed;
    if (!ours.IsOpen()) {
      if (!pause()) return PrintOutcome::GivenUp;
      continue;
    }
    const ssize_t n = send(ours.Fd(), job.input.data() + sent, job.input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      if (sent == job.input.size()) {
        handedOver = true;
        ours.Close();  // the end of the job for lp
      }
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait) {
        if (!pause()) return PrintOutcome::GivenUp;
      } else {
        pollfd writable{ours.Fd(), POLLOUT, 0};
        poll(&writable, 1, kLookEveryMs);
      }
    } else if (n < 0 && errno != EINTR) {
      ours.Close();  // lp has stopped reading (EPIPE): the job is not whole
    }
  }
  ReadSaid(errors, said);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return PrintOutcome::NotStarted;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // A job cut short was not printed, whatever lp says of it.
    return handedOver ? PrintOutcome::Printed : PrintOutcome::Failed;
  }
  return LpFailureOf(said);
}

bool Tells(std::string_view lowered, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return lowered.find(w) != lowered.npos; });
}

}  // namespace

PrintOutcome LpFailureOf(std::string_view said) {
  std::string lowered(said);
  for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (Tells(lowered, {"does not exist", "no default destination", "not accepting jobs", "unknown destination",
                      "scheduler is not running", "unable to connect", "connection refused", "no such file"}))
    return PrintOutcome::Unavailable;
  if (Tells(lowered, {"not responding", "timed out", "timeout"})) return PrintOutcome::NoAnswer;
  if (Tells(lowered,
            {"forbidden", "not authorized", "not-authorized", "unauthorized", "permission denied", "not allowed"}))
    return PrintOutcome::Forbidden;
  return PrintOutcome::Failed;
}

std::string LpReasonOf(std::string_view said) {
  // The last line with something in it.
  std::string_view line;
  for (std::size_t start = 0; start <= said.size();) {
    const std::size_t end = std::min(said.find('\n', start), said.size());
    const std::string_view piece = said.substr(start, end - start);
    if (piece.find_first_not_of(" \t\r") != piece.npos) line = piece;
    start = end + 1;
  }
  std::string shown;
  for (std::size_t i = 0; i < line.size() && shown.size() < 2 * kReasonWidth;) {
    char32_t c = 0;
    const std::size_t at = i;
    if (!cp866_detail::DecodeUtf8(line, i, c)) i = at + 1, c = U'?';
    const std::optional<std::uint8_t> code = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) ? UnicodeToCp866(c)
                                                                                                  : std::nullopt;
    if (c == U'\t') {
      shown += ' ';
    } else if (c != U'\r') {
      shown += code ? static_cast<char>(*code) : '?';
    }
  }
  const std::size_t first = shown.find_first_not_of(' '), last = shown.find_last_not_of(' ');
  if (first == shown.npos) return {};
  shown = shown.substr(first, last - first + 1);
  // Too long for the row: the box has said that it is an error, and then the words that
  // fit, whole.
  if (constexpr std::string_view kError = "lp: Error - "; shown.size() > kReasonWidth && shown.starts_with(kError))
    shown = "lp: " + shown.substr(kError.size());
  if (shown.size() > kReasonWidth) {
    const std::size_t cut = shown.rfind(' ', kReasonWidth - 3);
    shown = shown.substr(0, cut == shown.npos || cut == 0 ? kReasonWidth - 3 : cut) + "...";
  }
  return shown;
}

LpJob MakeLpJob(PrintMode mode, std::string_view title, std::string_view sheet) {
  LpJob job;
  job.arguments = {"-t", Cp866ToUtf8(title), "-o"};
  if (mode == PrintMode::Raw) {
    job.arguments.push_back("raw");
    job.input = sheet;
  } else {
    job.arguments.push_back("document-format=text/plain");
    job.input = Cp866TextToUtf8(sheet);
  }
  return job;
}

LpPrinter::LpPrinter(PrintMode mode, StopCheck pendingStop)
    : mode_(mode), pendingStop_(pendingStop != nullptr ? pendingStop : PendingStopSignal) {}

PrintOutcome LpPrinter::Print(std::string_view title, std::string_view sheet, const PrintWait& wait) {
  reason_.clear();
  const LpJob job = MakeLpJob(mode_, title, sheet);
  // lp's standard input is one end of a socket pair rather than a pipe: a send with
  // MSG_NOSIGNAL to an lp that has gone answers EPIPE instead of raising SIGPIPE.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return PrintOutcome::NotStarted;
  sys::FileHandle ours, theirs;
  ours.Adopt(ends[0]);
  theirs.Adopt(ends[1]);
  if (fcntl(ours.Fd(), F_SETFL, O_NONBLOCK) != 0) return PrintOutcome::NotStarted;
  int errorEnds[2];
  if (pipe2(errorEnds, O_CLOEXEC) != 0) return PrintOutcome::NotStarted;
  sys::FileHandle errors, lpErrors;
  errors.Adopt(errorEnds[0]);
  lpErrors.Adopt(errorEnds[1]);
  if (fcntl(errors.Fd(), F_SETFL, O_NONBLOCK) != 0) return PrintOutcome::NotStarted;
  int why = 0;
  const std::optional<pid_t> pid = SpawnLp(job, theirs.Fd(), lpErrors.Fd(), why);
  if (!pid) {
    reason_ = LpReasonOf(std::string("lp: ") + std::strerror(why));
    return PrintOutcome::NotStarted;
  }
  theirs.Close();
  lpErrors.Close();
  std::string said;
  const PrintOutcome outcome = FeedAndWait(*pid, ours, errors, said, job, wait, pendingStop_);
  if (outcome != PrintOutcome::Printed) reason_ = LpReasonOf(said);
  return outcome;
}

}  // namespace vand
