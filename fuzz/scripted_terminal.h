#pragma once
// What every fuzz target runs the program against: a terminal that plays keys decoded
// from the input and checks each screen it is shown, a clock that moves only when the
// program sleeps, and snapshots of the text pages to tell which cells were written.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/terminal.h"
#include "support/virtual_clock.h"
#include "ui/console.h"

// The harness's own loops over the screen stay out of the coverage that steers the
// fuzzer: they would only add noise, and they cost more than the program under test.
#define FUZZ_NOT_COVERED __attribute__((no_sanitize("coverage")))

namespace vand::fuzz {

// The script has run out while the program waits for a key. Not a std::exception, so
// that no handler of the program mistakes it for one of its own failures.
struct ScriptEnded {};

// Byte 0 and the byte after it are an extended key with that scan code, the way the
// keyboard delivers one; every other byte is a character key.
inline std::vector<TermKey> DecodeKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<TermKey> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size)
      keys.push_back(ExtendedKey(data[++i]));
    else
      keys.push_back(CharKey(data[i]));
  }
  return keys;
}

class ScriptedTerminal final : public Terminal {
 public:
  // Polls that find no key once the script is over, before the terminal gives up on a
  // program that only ever polls.
  static constexpr long kMaxEmptyPolls = 1000;

  explicit ScriptedTerminal(std::vector<TermKey> keys) : keys_(std::move(keys)) {}

  void Present(const DisplayState& d) override {
    FUZZ_CHECK(d.text != nullptr && d.graphics != nullptr);
    FUZZ_CHECK(d.cursorRow >= 1 && d.cursorRow <= kRows);
    FUZZ_CHECK(d.cursorColumn >= 1 && d.cursorColumn <= kColumns);
  }

  std::optional<TermKey> ReadKey(bool wait) override {
    if (next_ == keys_.size()) {
      if (wait || ++emptyPolls_ > kMaxEmptyPolls) throw ScriptEnded{};
      return std::nullopt;
    }
    return keys_[next_++];
  }

  void Bell() override {}
  void Tone(int, int, bool) override {}

 private:
  std::vector<TermKey> keys_;
  std::size_t next_ = 0;
  long emptyPolls_ = 0;
};

using test::VirtualClock;

using Pages = std::array<TextPage, kPageCount>;

// Fills every page with control characters, a colour pair of its own on each row, which
// nothing of the program writes in that arrangement, so that a written cell shows as
// changed.
FUZZ_NOT_COVERED inline void FillPattern(Console& c) {
  for (int row = 1; row <= kRows; ++row) {
    std::string text(kColumns, ' ');
    for (int column = 1; column <= kColumns; ++column) text[column - 1] = static_cast<char>(1 + column % 31);
    c.SetColour(static_cast<DosColour>(row % 16), static_cast<DosColour>((row * 3) % 16));
    c.WriteAt(row, 1, text);
  }
  for (int page = 1; page < kPageCount; ++page) c.CopyPage(0, page);
  c.SetColour(DosColour::LightGrey, DosColour::Black);
  c.MoveTo(1, 1);
}

static_assert(sizeof(Cell) == 3, "cells compare byte by byte");

FUZZ_NOT_COVERED inline bool SamePage(const TextPage& a, const TextPage& b) {
  return std::memcmp(a.data(), b.data(), sizeof(Cell) * a.size()) == 0;
}

FUZZ_NOT_COVERED inline bool SameCell(const Cell& a, const Cell& b) { return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg; }

FUZZ_NOT_COVERED inline Pages Snapshot(const Console& c) {
  Pages pages;
  for (int p = 0; p < kPageCount; ++p) pages[p] = c.Page(p);
  return pages;
}

// Rows and columns from 1, both ends included.
struct Area {
  int top, left, bottom, right;
  bool Holds(int row, int column) const { return row >= top && row <= bottom && column >= left && column <= right; }
};

inline const Cell& CellOf(const TextPage& page, int row, int column) { return page[(row - 1) * kColumns + (column - 1)]; }

// True when every cell of the page outside all of the areas is as it was.
FUZZ_NOT_COVERED inline bool UntouchedOutside(const TextPage& now, const TextPage& before, std::initializer_list<Area> areas) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      bool inside = false;
      for (const Area& a : areas) inside = inside || a.Holds(row, column);
      if (!inside && !SameCell(CellOf(now, row, column), CellOf(before, row, column))) {
        std::fprintf(stderr, "cell (%d, %d) written outside its area\n", row, column);
        return false;
      }
    }
  return true;
}

}  // namespace vand::fuzz
