#include "platform/shared/stop_signal.h"

#include <atomic>

#include "platform/terminal.h"

namespace vand {

namespace {
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set in signal handlers");
}  // namespace

int PendingStopSignal() { return gStopSignal.load(); }

namespace stop_signal {

int Note(int sig) { return gStopSignal.exchange(sig); }

void Clear() { gStopSignal.store(0); }

}  // namespace stop_signal
}  // namespace vand
