#pragma once
// The 80 x 25 screen as the console's cells: each CP866 code its glyph of the screen font,
// the DOS colours as the console's own attributes (they are the same sixteen), the
// graphics screen in braille cells, or in half blocks where the console's font has no
// braille. Only the rectangle that changed is written.

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace vand::win {

using ConsoleCells = std::array<CHAR_INFO, kRows * kColumns>;

enum class GraphicsGlyphs { Braille, HalfBlocks };

ConsoleCells CellsOf(const DisplayState& display, GraphicsGlyphs glyphs = GraphicsGlyphs::Braille);

// A cell of the graphics screen in half blocks: its upper and lower 4 x 4 pixels each lit
// in the colour of its last lit pixel, the upper half in the letter's colour and the lower
// in the background's.
CHAR_INFO HalfBlockAt(const Framebuffer& pixels, int row, int column);

// The smallest rectangle (rows and columns inclusive, from 0) holding every cell that
// differs; nullopt when none does.
std::optional<SMALL_RECT> ChangedRectangle(const ConsoleCells& before, const ConsoleCells& after);

// Whether the font of that face draws the braille cells: it must be the face itself, not
// one put in its place, and hold their glyphs. A raster font holds none.
bool FaceHasBraille(const wchar_t* face);

// The notice of a console too small for the screen: the terminal's own, line by line.
std::vector<std::wstring> EnlargeNoticeLines();

}  // namespace vand::win
