/*
 * Replaces the process with a terminal running the same executable, or spawns a notifier child and
 * polls it for a bounded time to learn whether it succeeded.
 */
#include "platform/posix/desktop_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>

extern char** environ;

namespace vand {

void StartInDesktopTerminal() {
  char self[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  char terminal[] = "x-terminal-emulator";
  char execute[] = "-e";
  char* const argv[] = {terminal, execute, self, nullptr};
  // On success the process image is replaced, so control comes back to the caller only on failure.
  execvp(terminal, argv);
}

bool NotifyDesktop(const std::string& title, const std::string& text) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // It says nothing to the streams of a program that has no one reading them.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string name = "notify-send", app = "--app-name=vandorisema", icon = "--icon=vandorisema";
  // argv needs writable char pointers, hence these copies of the const parameters; they must
  // outlive the spawn call.
  std::string summary = title, body = text;
  char* const argv[] = {name.data(), app.data(), icon.data(), summary.data(), body.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // A desktop bus that does not answer is not waited for longer than this.
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs; an end by signal or a nonzero exit code counts
    // as failure.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    // 500 rounds of 10 ms make about 5 seconds in all.
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace vand
