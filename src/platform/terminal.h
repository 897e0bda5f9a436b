#pragma once
// The machine beneath the console: a screen that shows the display state, a keyboard
// and a speaker. The real ones are the terminal (tty/tty_terminal.h), the window and the
// Windows console; tests use a fake.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/display.h"
#include "text/filled_in.h"

namespace vand {

// DOS scan codes of the extended keys the program knows.
namespace scan {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kKeypad5 = 76, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr std::uint8_t F(int n) { return n <= 10 ? static_cast<std::uint8_t>(58 + n) : n == 11 ? kF11 : kF12; }
}  // namespace scan

// One key press: an ordinary key as its CP866 character, or an extended key as its scan
// code (function keys F1..F12 included).
struct TermKey {
  bool extended = false;
  std::uint8_t code = 0;
  friend bool operator==(const TermKey&, const TermKey&) = default;
};

constexpr TermKey CharKey(std::uint8_t c) { return {false, c}; }
constexpr TermKey ExtendedKey(std::uint8_t scanCode) { return {true, scanCode}; }

// A stop was asked for: a stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT), the window's
// close button, a stop during a file read, or the terminal going away. It unwinds the whole
// program to main, which gives the terminal back.
struct StopRequested : std::runtime_error {
  explicit StopRequested(int sig) : std::runtime_error("stop requested"), signal(sig) {}
  int signal;  // 0 when the terminal itself was lost
};

// No screen could be had (no terminal, no window, no console): why, as a message of the
// program. `message` is its English text with a place {1} for `detail` (a name, the
// system's reason), the key of its translations; what() is the English filled in.
struct ScreenUnavailable : std::runtime_error {
  explicit ScreenUnavailable(std::string english, std::string what = {})
      : std::runtime_error(FilledIn(english, {what})), message(std::move(english)), detail(std::move(what)) {}
  std::string message;
  std::string detail;
};

// The stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) the program has received and not
// yet acted on, 0 when none. A wait outside the terminal, such as a command the program runs,
// looks at it so that a stop is never kept waiting for the command.
int PendingStopSignal();

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the screen up to date. Called only where the program waits.
  virtual void Present(const DisplayState& display) = 0;
  // The next key; with wait, blocks until there is one, else returns at once.
  virtual std::optional<TermKey> ReadKey(bool wait) = 0;
  // The next key if one comes within `timeout`, sleeping until then; nullopt when none
  // came. A terminal that cannot wait (a test's fake) answers at once, and the caller's
  // clock accounts for the time.
  virtual std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) {
    (void)timeout;
    return ReadKey(false);
  }
  // True when a key has already arrived and the next ReadKey returns it at once: the
  // screen is then brought up to date only after the keys waiting have all been applied.
  // A terminal that cannot tell says false, and every key is shown as it comes.
  virtual bool KeyWaiting() { return false; }
  // True when the screen is reached over a line slower than an animation's frames (a
  // modem, a serial console): a frame would only hold the line up, and the terminal shows
  // only the last picture of one.
  virtual bool SlowLine() const { return false; }
  virtual void Bell() = 0;
  // A tone of the speaker starts; startsRun is true for the first of tones that follow
  // one another without a pause.
  virtual void Tone(int hertz, int ticks, bool startsRun) = 0;
};

}  // namespace vand
