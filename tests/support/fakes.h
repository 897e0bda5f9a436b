#pragma once
// A scripted terminal and a virtual clock: the whole program runs against them at full
// speed, and the test reads the screen, the bells and the tones afterwards.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "support/virtual_clock.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "ui/console.h"

namespace vand::test {

// The script has run out: the program waited for a key that the test did not give.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("script ended") {}
};

struct ToneRecord {
  int hertz;
  int ticks;
  bool startsRun;
};

class FakeTerminal final : public Terminal {
 public:
  // Script: keys in order; Idle(n) lets n polls find no key first.
  FakeTerminal& Type(std::string_view cp866);  // ordinary keys, one per byte
  FakeTerminal& Key(std::uint8_t scanCode);    // an extended key
  FakeTerminal& Enter() { return Type("\r"); }
  FakeTerminal& Esc() { return Type("\x1b"); }
  FakeTerminal& F(int n) { return Key(scan::F(n)); }
  FakeTerminal& Idle(int polls);
  bool ScriptDone() const { return script_.empty(); }

  void Present(const DisplayState& display) override;
  std::optional<TermKey> ReadKey(bool wait) override;
  // Idle(n) stands for n milliseconds here: a wait of d takes d's worth of them.
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override;
  bool SlowLine() const override { return slowLine; }
  void Bell() override { ++bells; }
  void Tone(int hertz, int ticks, bool startsRun) override { tones.push_back({hertz, ticks, startsRun}); }

  int bells = 0;
  bool slowLine = false;  // the screen as over a modem
  std::vector<ToneRecord> tones;
  int presents = 0;
  int keysRead = 0;
  DisplayState lastDisplay;
  TextPage lastText{};  // page 0 as last presented
  // Polls that find nothing before the fake gives up on a program that never waits.
  long maxEmptyPolls = 2'000'000;

 private:
  struct Entry {
    TermKey key;
    int idleBefore = 0;
  };
  std::deque<Entry> script_;
  int pendingIdle_ = 0;
  long emptyPolls_ = 0;
};

// A printer that keeps what it was given.
class FakePrinter final : public Printer {
 public:
  PrintOutcome Print(std::string_view title, std::string_view sheet, const PrintWait& wait = {}) override;
  std::string Reason() const override { return reason; }
  PrintOutcome outcome = PrintOutcome::Printed;
  std::string reason;  // CP866, what the spooler says of a job that did not print
  std::function<void()> whilePrinting;  // called as each job is handed over
  std::vector<std::string> titles;   // CP866, one a job
  std::vector<std::string> printed;  // the CP866 sheet of each job
};

// The text of row `row` of a page, columns from..to, as UTF-8 (the screen font's glyphs).
std::string RowText(const TextPage& page, int row, int from = 1, int to = kColumns);
std::string RowText(const Console& console, int row, int from = 1, int to = kColumns);

}  // namespace vand::test
