/*
 * Plays a test's script of keys into the program and keeps what the program shows and prints.
 * Scripting calls queue each key with the polls to be spent before it, and both read calls spend
 * them from the front of that same queue, so calls must be made in the order the keys are to
 * arrive.
 */
#include "support/fakes.h"

#include <algorithm>

#include "text/cp866.h"

namespace vand::test {

FakeTerminal& FakeTerminal::Type(std::string_view cp866) {
  for (char c : cp866) {
    script_.push_back({CharKey(static_cast<std::uint8_t>(c)), pendingIdle_});
    // The gap goes to the first byte alone: Idle(5).Type("ab") puts five empty polls before a and
    // none before b.
    pendingIdle_ = 0;
  }
  return *this;
}

FakeTerminal& FakeTerminal::Key(std::uint8_t scanCode) {
  script_.push_back({ExtendedKey(scanCode), pendingIdle_});
  pendingIdle_ = 0;
  return *this;
}

FakeTerminal& FakeTerminal::Idle(int polls) {
  pendingIdle_ += polls;
  return *this;
}

std::optional<TermKey> FakeTerminal::ReadKeyWithin(std::chrono::microseconds timeout) {
  // With Idle(30) before a key, a 20 ms wait finds nothing and leaves 10; the next one finds 10
  // below 20 and returns the key.
  const int polls = std::max(1, static_cast<int>(timeout / std::chrono::milliseconds(1)));
  if (!script_.empty() && script_.front().idleBefore >= polls) {
    script_.front().idleBefore -= polls;
    return std::nullopt;
  }
  if (!script_.empty()) script_.front().idleBefore = 0;
  return ReadKey(false);
}

void FakeTerminal::Present(const DisplayState& display) {
  ++presents;
  lastDisplay = display;
  if (display.text) lastText = *display.text;
}

std::optional<TermKey> FakeTerminal::ReadKey(bool wait) {
  if (script_.empty()) {
    if (wait || ++emptyPolls_ > maxEmptyPolls) throw ScriptEnded();
    return std::nullopt;
  }
  Entry& next = script_.front();
  if (!wait && next.idleBefore > 0) {
    --next.idleBefore;
    return std::nullopt;
  }
  const TermKey key = next.key;
  script_.pop_front();
  ++keysRead;
  return key;
}

PrintOutcome FakePrinter::Print(std::string_view title, std::string_view sheet, const PrintWait&) {
  if (whilePrinting) whilePrinting();
  titles.emplace_back(title);
  printed.emplace_back(sheet);
  return outcome;
}

std::string RowText(const TextPage& page, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) AppendUtf8(out, Cp866ToUnicode(page[(row - 1) * kColumns + (c - 1)].ch));
  return out;
}

std::string RowText(const Console& console, int row, int from, int to) { return RowText(console.Page(0), row, from, to); }

}  // namespace vand::test
