#include "platform/posix/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/shared/stop_signal.h"

namespace vand {

namespace {

// Handlers may only touch these.
std::atomic<bool> gResized{false};
std::atomic<bool> gResumed{false};
std::atomic<bool> gArmed{false};
int gWakePipe[2] = {-1, -1};
int gTtyFd = -1;
termios gSaved{}, gProgram{};
char gLeave[256] = {};
std::size_t gLeaveLength = 0;
char gEnter[256] = {};
std::size_t gEnterLength = 0;
// The actions the program found, one a signal number, given back on the way out.
constexpr std::size_t kSignalCount = NSIG;
std::array<struct sigaction, kSignalCount> gOld{};
bool gInstalled = false;

// Ctrl+\ (SIGQUIT) is a stop like Ctrl+C, not a crash.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void Wake() {
  if (gWakePipe[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] auto n = write(gWakePipe[1], &b, 1);
  }
}

// One non-blocking write, no retry: a handler must never wait on the terminal.
void WriteOnce(const char* bytes, std::size_t length) {
  if (gTtyFd >= 0 && length) {
    [[maybe_unused]] auto n = write(gTtyFd, bytes, length);
  }
}

void GiveBack() {
  if (!gArmed.exchange(false)) return;
  WriteOnce(gLeave, gLeaveLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
}

void OnStopSignal(int sig) {
  const int savedErrno = errno;
  if (stop_signal::Note(sig) != 0) {
    // Asked twice: the program is not getting to its next wait, so leave now.
    GiveBack();
    terminal_signals::TakeDefaultAction(sig);
    return;
  }
  Wake();
  errno = savedErrno;
}

void OnFatalSignal(int sig) {
  GiveBack();
  terminal_signals::TakeDefaultAction(sig);
}

void OnResize(int) {
  const int savedErrno = errno;
  gResized.store(true);
  Wake();
  errno = savedErrno;
}

void OnSuspend(int);

void Catch(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;  // no SA_RESTART: a blocked wait wakes up
  sigaction(sig, &sa, gInstalled ? nullptr : &gOld[sig]);
}

void OnSuspend(int sig) {
  const int savedErrno = errno;
  const bool armed = gArmed.load();
  if (armed) {
    WriteOnce(gLeave, gLeaveLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  }
  terminal_signals::TakeDefaultAction(sig);  // stops here until fg
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnSuspend;
  sigaction(SIGTSTP, &sa, nullptr);
  if (armed && gArmed.load()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gProgram);
    WriteOnce(gEnter, gEnterLength);
  }
  gResumed.store(true);
  Wake();
  errno = savedErrno;
}

void OnTerminate() {
  GiveBack();
  std::abort();
}

void CopyInto(char (&to)[256], std::size_t& length, std::string_view from) {
  length = std::min(from.size(), sizeof to);
  std::memcpy(to, from.data(), length);
}

}  // namespace

namespace terminal_signals {

// Inside its own handler the signal is blocked, so it is let through before it is raised:
// the default action then takes place at once, not when the handler returns.
void TakeDefaultAction(int sig) {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void Install() {
  if (gWakePipe[0] < 0 && pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  stop_signal::Clear();
  gResized.store(false);
  gResumed.store(false);
  for (int sig : kStopSignals) Catch(sig, OnStopSignal);
  for (int sig : kFatalSignals) Catch(sig, OnFatalSignal);
  Catch(SIGWINCH, OnResize);
  Catch(SIGTSTP, OnSuspend);
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, gInstalled ? nullptr : &gOld[SIGPIPE]);
  // A file grown past the size limit must fail its write (EFBIG, a full disk) instead of
  // killing the program with the terminal still in its hands.
  sigaction(SIGXFSZ, &ignore, gInstalled ? nullptr : &gOld[SIGXFSZ]);
  gInstalled = true;
  std::set_terminate(OnTerminate);
}

void Uninstall() {
  if (!gInstalled) return;
  for (int sig : kStopSignals) sigaction(sig, &gOld[sig], nullptr);
  for (int sig : kFatalSignals) sigaction(sig, &gOld[sig], nullptr);
  for (int sig : {SIGWINCH, SIGTSTP, SIGPIPE, SIGXFSZ}) sigaction(sig, &gOld[sig], nullptr);
  gInstalled = false;
}

int WakeFd() { return gWakePipe[0]; }

void DrainWake() {
  char buffer[16];
  while (gWakePipe[0] >= 0 && read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeResize() { return gResized.exchange(false); }
bool TakeResume() { return gResumed.exchange(false); }

void Arm(int ttyFd, std::string_view leave, std::string_view enter, const termios& saved, const termios& program) {
  gArmed.store(false);
  gTtyFd = ttyFd;
  CopyInto(gLeave, gLeaveLength, leave);
  CopyInto(gEnter, gEnterLength, enter);
  gSaved = saved;
  gProgram = program;
  gArmed.store(true);
}

void Disarm() { gArmed.store(false); }

void WriteBestEffort(int fd, std::string_view bytes, int patienceMs) {
  std::size_t done = 0;
  int waited = 0;
  while (done < bytes.size() && fd >= 0) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    if (waited >= patienceMs) return;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 10);
    waited += 10;
  }
}

}  // namespace terminal_signals

}  // namespace vand
