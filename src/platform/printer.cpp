#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vand {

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
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return PrintOutcome::NotStarted;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return PrintOutcome::Failed;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return PrintOutcome::NotStarted;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? PrintOutcome::Printed : PrintOutcome::Failed;
}

}  // namespace vand
