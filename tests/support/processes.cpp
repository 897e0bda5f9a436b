#include "support/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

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

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    std::erase_if(env, [&](const std::string& entry) { return name(entry) == name(change); });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      std::chrono::milliseconds timeout, bool withErrors) {
  ProgramRun run;
  // The output goes to a file, not a pipe, so that a program that says much never waits
  // for the test to read it.
  char path[] = "/tmp/vand-run-XXXXXX";
  const int out = mkostemp(path, O_CLOEXEC);
  if (out < 0) return run;
  unlink(path);
  // Everything the child needs is built before fork: after it, no allocation.
  std::vector<std::string> args = argv, env = environment;
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(out, 1), dup2(withErrors ? out : null, 2);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) {
    run.status = WaitForChild(pid, timeout);
    if (!run.status) StopChild(pid, std::chrono::milliseconds(1000));
  }
  lseek(out, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t n; (n = read(out, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out);
  return run;
}

std::optional<ProcessStat> StatOf(int pid) {
  // Read with the system call: a process that ends between the listing of /proc and this
  // read makes it fail with ESRCH, which a file stream would throw as an exception.
  const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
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
