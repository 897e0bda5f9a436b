#pragma once
// The processes a test starts and looks at: how a child ended, a wait for it that gives
// up in time, a stop by its process id whatever state it is in, and what /proc tells of
// the processes still alive.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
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
