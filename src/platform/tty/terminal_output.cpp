#include "platform/tty/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"
#include "platform/posix/terminal_signals.h"

namespace vand {

void WriteUpdate(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    const int error = errno;
    // A stop cuts a write short or interrupts it; it is acted on at once.
    if (const int sig = PendingStopSignal()) throw StopRequested(sig);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && error != EINTR && error != EAGAIN && error != EWOULDBLOCK) throw StopRequested(0);
    if (n < 0 && error == EINTR) continue;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {terminal_signals::WakeFd(), POLLIN, 0}};
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) <= 0) continue;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) throw StopRequested(0);
    // What woke us stays noted (a resize, a resume): the next look at the keys acts on it.
    if (fds[1].revents & POLLIN) terminal_signals::DrainWake();
  }
}

}  // namespace vand
