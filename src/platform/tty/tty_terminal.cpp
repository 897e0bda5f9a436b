#include "platform/tty/tty_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <utility>

#include "platform/shared/braille.h"
#include "text/cp866.h"
#include "platform/tty/key_decoding.h"
#include "platform/tty/screen_writer.h"
#include "platform/tty/terminal_output.h"
#include "platform/posix/terminal_signals.h"

namespace vand {

struct TtyTerminal::State {
  TerminalSetup setup;
  ScreenWriter writer{setup.Caps(), PlanColours(setup.Caps().colours)};
  ShownScreen shown{};
  // The text page `shown` was last made from, so that only its changed rows are made again.
  TextPage shownText{};
  bool shownTextKnown = false;
  DisplayState last{};
  bool havePresented = false;
  // The terminal's size, asked for again only after a resize or a resume.
  int rows = 0, columns = 0;
  bool sizeKnown = false;
  KeyBytes keys{setup.Keys()};
  std::optional<TermKey> early;  // a key read to see whether one was waiting
  // A line slower than 38400 baud (a modem, a serial console, as stty tells its speed)
  // takes longer to carry the closing drawing than the drawing lasts: each frame would
  // only hold the line up, and the line itself shows the figure growing as its bytes
  // arrive. Only the finished figure is sent, when the program waits for the key.
  bool slowLine = false;
  bool framePending = false;  // a picture of the graphics screen not sent yet
};

namespace {

bool OutputLineIsSlow() {
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) != 0) return false;
  const speed_t speed = cfgetospeed(&modes);
  for (const speed_t slow : {B50, B75, B110, B134, B150, B200, B300, B600, B1200, B1800, B2400, B4800, B9600, B19200})
    if (speed == slow) return true;
  return false;
}

}  // namespace

TtyTerminal::TtyTerminal() : s_(std::make_unique<State>()) {
  s_->writer.CursorHidden();  // taking the terminal hid it
  s_->slowLine = OutputLineIsSlow();
}

TtyTerminal::~TtyTerminal() { Restore(); }

void TtyTerminal::Restore() {
  // The tab stops the program set go back to every 8 columns across the width, as a
  // reset of the terminal leaves them.
  if (s_->writer.TabStopsSet()) s_->setup.LeaveWith(s_->writer.TabStopsBack(s_->columns));
  s_->setup.Restore();
}

void TtyTerminal::Present(const DisplayState& display) {
  s_->last = display;
  s_->havePresented = true;
  s_->framePending = s_->slowLine && display.mode == DisplayMode::Graphics && display.graphics;
  if (s_->framePending) return;
  Show(display);
}

void TtyTerminal::Show(const DisplayState& display) {
  s_->framePending = false;
  if (terminal_signals::TakeResize()) {
    // Resized since the last look: this update is the whole screen at the new size.
    s_->sizeKnown = false;
    s_->writer.Resized();
  }
  if (!s_->sizeKnown) {
    s_->setup.Size(s_->rows, s_->columns);
    s_->sizeKnown = true;
  }
  const int rows = s_->rows, columns = s_->columns;
  std::string bytes;
  if (rows < kRows || columns < kColumns) {
    // Too small: never a clipped or wrapped screen, only the notice until it fits.
    bytes = s_->writer.Notice(rows, columns);
  } else {
    ShownScreen& shown = s_->shown;
    if (display.mode == DisplayMode::Text && display.text) {
      const TextPage& page = *display.text;
      for (int r = 0; r < kRows; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * kColumns;
        if (s_->shownTextKnown && std::memcmp(page.data() + at, s_->shownText.data() + at, kColumns * sizeof(Cell)) == 0)
          continue;
        for (std::size_t i = at; i < at + kColumns; ++i) {
          const Cell& cell = page[i];
          shown[i] = {Cp866ToUnicode(cell.ch), static_cast<std::uint8_t>(cell.fg & 15),
                      static_cast<std::uint8_t>(cell.bg & 7)};
          s_->shownText[i] = cell;
        }
      }
      s_->shownTextKnown = true;
    } else if (display.graphics) {
      s_->shownTextKnown = false;
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
          const BrailleCell b = BrailleAt(*display.graphics, r, c);
          shown[r * kColumns + c] = {s_->setup.ShowsBraille() ? b.glyph : HalfBlockOf(b.glyph), b.colour, 0};
        }
    }
    const bool cursor = display.cursorVisible && display.mode == DisplayMode::Text;
    const bool rests = display.cursorRests && display.mode == DisplayMode::Text;
    bytes = s_->writer.Update(shown, rows, columns, cursor, display.cursorRow, display.cursorColumn, rests);
  }
  try {
    WriteUpdate(STDOUT_FILENO, bytes);
  } catch (...) {
    s_->writer.Forget();  // part of it may be on the screen
    throw;
  }
}

bool TtyTerminal::SlowLine() const { return s_->slowLine; }

bool TtyTerminal::KeyWaiting() {
  if (!s_->early) s_->early = NextKey(std::chrono::steady_clock::time_point::min());
  return s_->early.has_value();
}

std::optional<TermKey> TtyTerminal::ReadKey(bool wait) {
  if (auto key = std::exchange(s_->early, std::nullopt)) return key;
  if (wait && s_->framePending) Show(s_->last);
  return NextKey(wait ? std::chrono::steady_clock::time_point::max() : std::chrono::steady_clock::time_point::min());
}

std::optional<TermKey> TtyTerminal::ReadKeyWithin(std::chrono::microseconds timeout) {
  if (auto key = std::exchange(s_->early, std::nullopt)) return key;
  return NextKey(std::chrono::steady_clock::now() + timeout);
}

std::optional<TermKey> TtyTerminal::NextKey(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::steady_clock;
  bool late = false;
  // While the bytes so far may be the start of a longer key, the wait is for its rest.
  bool awaitingRest = false;
  steady_clock::time_point restDue{};
  for (;;) {
    if (const int sig = PendingStopSignal()) throw StopRequested(sig);
    // After a resize or a resume the terminal may show anything: send the whole screen.
    const bool resized = terminal_signals::TakeResize();
    const bool resumed = terminal_signals::TakeResume();
    if (resumed || resized) {
      s_->sizeKnown = false;
      if (resumed) {
        s_->writer.Forget();
        s_->writer.CursorHidden();  // taking the terminal again hid it
      } else {
        s_->writer.Resized();
      }
      if (s_->havePresented && !s_->framePending) Show(s_->last);
    }
    const KeyBytes::Step step = s_->keys.Next(std::exchange(late, false));
    switch (step.kind) {
      case KeyBytes::Step::Kind::Key: return step.key;
      case KeyBytes::Step::Kind::Bell: Bell(); awaitingRest = false; continue;  // no key of the program's
      case KeyBytes::Step::Kind::Skip: awaitingRest = false; continue;          // the terminal's reply
      case KeyBytes::Step::Kind::NeedMore:
        if (!awaitingRest) awaitingRest = true, restDue = steady_clock::now() + step.wait;
        break;
      case KeyBytes::Step::Kind::Nothing: awaitingRest = false; break;
    }
    // Sleep until bytes, a signal, the deadline or the rest of a key's due time; and find
    // out whether the terminal is still there.
    const steady_clock::time_point until = awaitingRest ? restDue : deadline;
    int timeoutMs = -1;
    if (until == steady_clock::time_point::min()) {
      timeoutMs = 0;  // no wait at all (the difference from now would overflow)
    } else if (until != steady_clock::time_point::max()) {
      const auto left = until - steady_clock::now();
      // Rounded up, so that the wait never ends before the deadline.
      timeoutMs = left <= steady_clock::duration::zero()
                      ? 0
                      : static_cast<int>((std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 999) / 1000);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeFd(), POLLIN, 0}};
    const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0 && errno != EINTR) throw StopRequested(0);
    if (n > 0 && (fds[1].revents & POLLIN)) terminal_signals::DrainWake();
    if (n > 0 && (fds[0].revents & POLLIN)) {
      // All that has arrived, in one read: a key's sequence comes in one piece.
      char buffer[4096];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) {
        s_->keys.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
        awaitingRest = false;
        continue;
      }
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) throw StopRequested(0);  // the terminal has gone
      continue;
    }
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw StopRequested(0);
    if (awaitingRest) {
      if (steady_clock::now() >= restDue) late = true;  // what there is stands as it is
      continue;
    }
    if (until != steady_clock::time_point::max() && steady_clock::now() >= until) {
      if (const int sig = PendingStopSignal()) throw StopRequested(sig);
      return std::nullopt;  // a resize meanwhile is sent at the next look
    }
  }
}

void TtyTerminal::Bell() { WriteUpdate(STDOUT_FILENO, "\a"); }

void TtyTerminal::Tone(int, int, bool startsRun) {
  // A terminal has no tones: the bell marks the start of a run of them.
  if (startsRun) Bell();
}

}  // namespace vand
