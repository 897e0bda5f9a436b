#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/terminal.h"

extern char** environ;

namespace vand {

namespace {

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

}  // namespace

PrintOutcome LpPrinter::Print(const std::string& path) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return PrintOutcome::NotStarted;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The file name is one argument: nothing in it can reach a shell.
  std::string program = "lp";
  std::string file = path;
  char* argv[] = {program.data(), file.data(), nullptr};
  // lp leads a process group of its own, so that a stop can end it with all it started.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return PrintOutcome::NotStarted;
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "lp", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return PrintOutcome::NotStarted;
  // Looked at every few milliseconds rather than waited for at once: a stop signal that
  // comes just before a blocking wait would otherwise wait for lp to finish.
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return PrintOutcome::Failed;
    if (const int sig = PendingStopSignal()) {
      EndSpooler(pid);
      throw TerminalClosed(sig);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return PrintOutcome::NotStarted;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? PrintOutcome::Printed : PrintOutcome::Failed;
}

}  // namespace vand
