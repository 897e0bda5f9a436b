// An update reaches the terminal whole, whatever cuts its writes short, and a terminal
// that went away ends the program instead of hanging it.

#include "platform/tty/terminal_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal.h"

namespace vand {
namespace {

std::string Update() {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 23);
  return bytes;
}

// Reads the pipe to its end, slowly at first, so that the writer finds it full.
std::string ReadAllSlowly(int fd) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string got;
  char buffer[1000];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  return got;
}

struct Pipe {
  Pipe() {
    EXPECT_EQ(pipe(fd), 0);
    fcntl(fd[1], F_SETPIPE_SZ, 4096);
  }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  int fd[2] = {-1, -1};
};

TEST(WriteUpdate, AFullNonBlockingTerminalIsWaitedFor) {
  Pipe p;
  fcntl(p.fd[1], F_SETFL, O_NONBLOCK);
  const std::string update = Update();
  std::string got;
  std::thread reader([&] { got = ReadAllSlowly(p.fd[0]); });
  WriteUpdate(p.fd[1], update);
  close(p.fd[1]);
  p.fd[1] = -1;
  reader.join();
  EXPECT_EQ(got, update);
}

void Nothing(int) {}

TEST(WriteUpdate, SignalsInTheMiddleLoseNothing) {
  struct sigaction sa{}, old{};
  sa.sa_handler = Nothing;  // no SA_RESTART: the writes are cut short or interrupted
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, &old);
  itimerval every{{0, 2000}, {0, 2000}}, off{};
  setitimer(ITIMER_REAL, &every, nullptr);
  Pipe p;
  const std::string update = Update();
  std::string got;
  std::thread reader([&] {
    sigset_t alarm;  // the signals go to the writer
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    got = ReadAllSlowly(p.fd[0]);
  });
  WriteUpdate(p.fd[1], update);
  setitimer(ITIMER_REAL, &off, nullptr);
  close(p.fd[1]);
  p.fd[1] = -1;
  reader.join();
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(got, update);
}

TEST(WriteUpdate, ATerminalThatWentAwayEndsTheProgram) {
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  Pipe p;
  close(p.fd[0]);
  p.fd[0] = -1;
  try {
    WriteUpdate(p.fd[1], "\033[H");
    ADD_FAILURE() << "no StopRequested";
  } catch (const StopRequested& closed) {
    EXPECT_EQ(closed.signal, 0);
  }
  sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
}  // namespace vand
