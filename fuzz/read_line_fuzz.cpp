// The line read over arbitrary keys, from any place of the screen. Input: the row, the
// column and a flags byte, then the keys (an Enter is added at the end, so every line
// ends). The line comes back without its Enter and stands on the screen from where the
// cursor was; only the rest of that row may be touched, and the line never runs past
// the right edge.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scripted_terminal.h"
#include "ui/console.h"
#include "ui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vand;
  using namespace vand::fuzz;
  if (size < 3) return 0;
  const int row = data[0] % kRows + 1;
  const int column = data[1] % kColumns + 1;
  const std::uint8_t flags = data[2];
  std::vector<TermKey> keys = DecodeKeys(data + 3, size - 3);
  keys.push_back(CharKey(kEnterChar));

  ScriptedTerminal term(std::move(keys));
  VirtualClock clock;
  Console c(term, clock);
  FillPattern(c);
  if (flags & 1) SetKeyMarkers(c, (flags & 2) != 0);  // else the function keys carry no string
  // The cursor past the last cell, where writing the bottom right corner leaves it.
  const bool pastEnd = (flags & 4) != 0;
  if (pastEnd)
    c.WriteAt(kRows, kColumns, "x");
  else
    c.MoveTo(row, column);
  c.SetColour(static_cast<DosColour>(flags >> 4), static_cast<DosColour>((flags >> 3) & 7));
  const int startRow = c.CursorRow(), startColumn = c.CursorColumn();
  const Pages before = Snapshot(c);

  const std::string line = c.ReadLine();

  FUZZ_CHECK(line.find('\r') == std::string::npos);
  for (char ch : line) FUZZ_CHECK(static_cast<unsigned char>(ch) >= 32 || ch == '\t');
  // Typing stops short of the last column.
  const std::size_t room = pastEnd ? 0 : static_cast<std::size_t>(kColumns - startColumn);
  FUZZ_CHECK(line.size() <= room);
  FUZZ_CHECK(c.CursorRow() == startRow);
  FUZZ_CHECK(c.CursorColumn() == (pastEnd ? kColumns : startColumn + static_cast<int>(line.size())));

  const TextPage& now = c.Page(0);
  FUZZ_CHECK(UntouchedOutside(now, before[0], {Area{startRow, startColumn, startRow, kColumns}}));
  for (int p = 1; p < kPageCount; ++p) FUZZ_CHECK(SamePage(c.Page(p), before[p]));
  const Cell typed{0, static_cast<std::uint8_t>(flags >> 4), static_cast<std::uint8_t>((flags >> 3) & 7)};
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Cell& cell = CellOf(now, startRow, startColumn + static_cast<int>(i));
    FUZZ_CHECK(cell.ch == static_cast<std::uint8_t>(line[i]) && cell.fg == typed.fg && cell.bg == typed.bg);
  }
  // Right of the line: as it was, or blanked by Backspace or Esc.
  for (int col = startColumn + static_cast<int>(line.size()); col <= kColumns; ++col) {
    const Cell& cell = CellOf(now, startRow, col);
    const Cell blank{' ', typed.fg, typed.bg};
    FUZZ_CHECK(cell == CellOf(before[0], startRow, col) || cell == blank);
  }
  return 0;
}
