#include "platform/windows/console_cells.h"

#include <algorithm>

#include "platform/braille.h"
#include "text/cp866.h"

namespace vand::win {

namespace {

WORD Attributes(std::uint8_t fg, std::uint8_t bg) {
  // Nothing blinks: a bright background shows as its dark half.
  return static_cast<WORD>((fg & 0x0F) | ((bg & 0x07) << 4));
}

bool Same(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

ConsoleCells CellsOf(const DisplayState& display) {
  ConsoleCells cells{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      CHAR_INFO& out = cells[r * kColumns + c];
      if (display.mode == DisplayMode::Graphics && display.graphics != nullptr) {
        const BrailleCell b = BrailleAt(*display.graphics, r, c);
        out.Char.UnicodeChar = static_cast<WCHAR>(b.glyph);
        out.Attributes = Attributes(b.colour, 0);
      } else if (display.text != nullptr) {
        const Cell& cell = (*display.text)[r * kColumns + c];
        out.Char.UnicodeChar = static_cast<WCHAR>(Cp866ToUnicode(cell.ch));
        out.Attributes = Attributes(cell.fg, cell.bg);
      } else {
        out.Char.UnicodeChar = L' ';
        out.Attributes = Attributes(7, 0);
      }
    }
  return cells;
}

std::optional<SMALL_RECT> ChangedRectangle(const ConsoleCells& before, const ConsoleCells& after) {
  int top = kRows, bottom = -1, left = kColumns, right = -1;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (!Same(before[r * kColumns + c], after[r * kColumns + c])) {
        top = std::min(top, r), bottom = std::max(bottom, r);
        left = std::min(left, c), right = std::max(right, c);
      }
  if (bottom < 0) return std::nullopt;
  return SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                    static_cast<SHORT>(bottom)};
}

}  // namespace vand::win
