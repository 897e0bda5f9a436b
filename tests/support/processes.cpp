#include "support/processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace vand::test {

std::optional<ExitStatus> WaitForChild(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      ExitStatus s;
      s.exited = WIFEXITED(status);
      if (s.exited) s.code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) s.signal = WTERMSIG(status);
      return s;
    }
    if ((r < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void StopChild(pid_t& pid, std::chrono::milliseconds grace, bool wholeGroup) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitForChild(pid, grace)) {
    if (wholeGroup) kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (wholeGroup) kill(-pid, SIGKILL);  // whatever it started that is still running there
  pid = -1;
}

std::optional<ProcessStat> StatOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold anything, spaces and parentheses too.
  const std::size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(afterName + 1));
  ProcessStat stat;
  if (!(fields >> stat.state >> stat.parent >> stat.group >> stat.session)) return std::nullopt;
  return stat;
}

std::vector<int> LiveProcesses(const std::function<bool(const ProcessStat&)>& which) {
  std::vector<int> live;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return live;
  while (const dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    const auto stat = StatOf(pid);
    if (stat && stat->Live() && which(*stat)) live.push_back(pid);
  }
  closedir(proc);
  return live;
}

}  // namespace vand::test
