#pragma once
// The 80 x 25 screen as the console's cells: each CP866 code its glyph of the screen font,
// the DOS colours as the console's own attributes (they are the same sixteen), the
// graphics screen in braille cells. Only the rectangle that changed is written.

#include <windows.h>

#include <array>
#include <optional>

#include "platform/display.h"

namespace vand::win {

using ConsoleCells = std::array<CHAR_INFO, kRows * kColumns>;

ConsoleCells CellsOf(const DisplayState& display);

// The smallest rectangle (rows and columns inclusive, from 0) holding every cell that
// differs; nullopt when none does.
std::optional<SMALL_RECT> ChangedRectangle(const ConsoleCells& before, const ConsoleCells& after);

}  // namespace vand::win
