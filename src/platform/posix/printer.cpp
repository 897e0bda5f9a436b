#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/files.h"
#include "platform/environment.h"
#include "platform/terminal.h"
#include "text/cp866.h"

extern char** environ;

namespace vand {

namespace {

constexpr int kLookEveryMs = 10;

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

// Starts lp with `input` as its standard input; nullopt when it cannot be started.
std::optional<pid_t> SpawnLp(const LpJob& job, int input) {
  SpawnSetup setup;
  if (posix_spawn_file_actions_init(&setup.actions) != 0) return std::nullopt;
  setup.haveActions = true;
  posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnattr_init(&setup.attributes) != 0) return std::nullopt;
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
  pid_t pid = 0;
  if (posix_spawnp(&pid, "lp", &setup.actions, &setup.attributes, argv.data(), environ) != 0)
    return std::nullopt;
  return pid;

}

// Hands the job to a running lp through `ours` and waits for lp to end.
PrintOutcome FeedAndWait(pid_t pid, sys::FileHandle& ours, const LpJob& job, const PrintWait& wait,
                         LpPrinter::StopCheck pendingStop) {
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
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return PrintOutcome::Failed;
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
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return PrintOutcome::NotStarted;
  // A job cut short was not printed, whatever lp says of it.
  if (!handedOver) return PrintOutcome::Failed;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? PrintOutcome::Printed : PrintOutcome::Failed;
}

}  // namespace

PrintMode PrintModeFromEnvironment() {
  return EnvironmentValue("VANDORISEMA_PRINT") == "raw" ? PrintMode::Raw : PrintMode::Text;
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
  const LpJob job = MakeLpJob(mode_, title, sheet);
  // lp's standard input is one end of a socket pair rather than a pipe: a send with
  // MSG_NOSIGNAL to an lp that has gone answers EPIPE instead of raising SIGPIPE.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return PrintOutcome::NotStarted;
  sys::FileHandle ours, theirs;
  ours.Adopt(ends[0]);
  theirs.Adopt(ends[1]);
  if (fcntl(ours.Fd(), F_SETFL, O_NONBLOCK) != 0) return PrintOutcome::NotStarted;
  const std::optional<pid_t> pid = SpawnLp(job, theirs.Fd());
  if (!pid) return PrintOutcome::NotStarted;
  theirs.Close();
  return FeedAndWait(*pid, ours, job, wait, pendingStop_);
}

}  // namespace vand
