#include "platform/posix/desktop_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

extern char** environ;

namespace vand {

namespace {

// In the environment of the program started again in the desktop's terminal.
constexpr const char* kRestartMark = "VANDORISEMA_RESTARTED";

// What the program ignores for itself, the programs it starts get at its default.
void SignalsAtDefault(posix_spawnattr_t& attributes) {
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

void StartInDesktopTerminal() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  char terminal[] = "x-terminal-emulator";
  char execute[] = "-e";
  char* const argv[] = {terminal, execute, self, nullptr};
  if (setenv(kRestartMark, "1", 1) != 0) return;
  // The program ignores SIGPIPE for itself; the terminal gets the default.
  signal(SIGPIPE, SIG_DFL);
  execvp(terminal, argv);
  signal(SIGPIPE, SIG_IGN);
  unsetenv(kRestartMark);
}

bool TakeRestartMark() {
  const char* mark = getenv(kRestartMark);
  const bool marked = mark != nullptr && *mark != '\0';
  unsetenv(kRestartMark);
  return marked;
}

bool NotifyDesktop(const std::string& title, const std::string& text) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // It says nothing to the streams of a program that has no one reading them.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string name = "notify-send", app = "--app-name=vandorisema", icon = "--icon=vandorisema";
  std::string summary = title, body = text;
  char* const argv[] = {name.data(), app.data(), icon.data(), summary.data(), body.data(), nullptr};
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  SignalsAtDefault(attributes);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, name.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // A desktop bus that does not answer is not waited for longer than this.
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace vand
