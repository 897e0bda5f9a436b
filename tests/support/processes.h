#pragma once
// The processes a test starts and looks at: how a child ended, a wait for it that gives
// up in time, a stop by its process id whatever state it is in, and what /proc tells of
// the processes still alive.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vand::test {

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise killed by `signal`
  int code = -1;        // exit code when exited
  int signal = 0;       // terminating signal when not exited
};

// Reaps the child once it has ended; nullopt if it has not within `timeout` (or is no child).
std::optional<ExitStatus> WaitForChild(pid_t pid, std::chrono::milliseconds timeout);

// Asks the child to end (SIGTERM), kills it if it has not within `grace`, and reaps it;
// `wholeGroup` also kills what it started in its process group. `pid` is -1 afterwards.
void StopChild(pid_t& pid, std::chrono::milliseconds grace, bool wholeGroup = false);

// This process's environment with the changes applied in order: "NAME=value" sets NAME,
// a bare "NAME" removes it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

// A program run to its end without a shell: its exit (nullopt when it had not ended within
// the time and was stopped) and its standard output, with its errors too if asked for.
struct ProgramRun {
  std::optional<ExitStatus> status;
  std::string output;
  bool Succeeded() const { return status && status->exited && status->code == 0; }
};
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      std::chrono::milliseconds timeout, bool withErrors = false);

// A process's own fields of /proc/<pid>/stat.
struct ProcessStat {
  char state = 0;  // 'Z' a zombie, 'X' dead
  int parent = 0;
  int group = 0;
  int session = 0;
  bool Live() const { return state != 'Z' && state != 'X'; }
};

// nullopt when there is no such process.
std::optional<ProcessStat> StatOf(int pid);

// Gone, or a zombie that only waits to be reaped.
inline bool Ended(int pid) {
  const auto stat = StatOf(pid);
  return !stat || !stat->Live();
}

// The processes that have not ended and are chosen by `which`, by id.
std::vector<int> LiveProcesses(const std::function<bool(const ProcessStat&)>& which);

}  // namespace vand::test
