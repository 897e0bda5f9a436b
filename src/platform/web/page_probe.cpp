#include "platform/web/page_probe.h"

#include <emscripten.h>

#include <string>

#include "text/cp866.h"

namespace vand::probe {

namespace {

struct ShownScreen {
  bool any = false;
  DisplayMode mode = DisplayMode::Text;
  TextPage page{};
  int cursorRow = 0, cursorColumn = 0;
  bool cursorVisible = false;
  int presents = 0;
};
ShownScreen gShown;
std::string gRow;

}  // namespace

void Shown(const DisplayState& display) {
  gShown.any = true;
  gShown.mode = display.mode;
  if (display.mode == DisplayMode::Text && display.text != nullptr) gShown.page = *display.text;
  gShown.cursorRow = display.cursorRow, gShown.cursorColumn = display.cursorColumn;
  gShown.cursorVisible = display.cursorVisible;
  ++gShown.presents;
}

void Forget() { gShown.any = false; }

}  // namespace vand::probe

extern "C" {
// 0 nothing shown yet, 1 the text screen, 2 the graphics screen.
EMSCRIPTEN_KEEPALIVE int vand_probe_mode() {
  using vand::probe::gShown;
  return !gShown.any ? 0 : gShown.mode == vand::DisplayMode::Text ? 1 : 2;
}
// How many times the screen was brought up to date.
EMSCRIPTEN_KEEPALIVE int vand_probe_presents() { return vand::probe::gShown.presents; }
// A cell (row and column from 1): its CP866 code, foreground << 8, background << 16.
EMSCRIPTEN_KEEPALIVE int vand_probe_cell(int row, int column) {
  if (row < 1 || row > vand::kRows || column < 1 || column > vand::kColumns) return -1;
  const vand::Cell& c = vand::probe::gShown.page[static_cast<std::size_t>((row - 1) * vand::kColumns + column - 1)];
  return c.ch | c.fg << 8 | c.bg << 16;
}
// A row's characters in UTF-8, as the screen font shows them.
EMSCRIPTEN_KEEPALIVE const char* vand_probe_row(int row) {
  using vand::probe::gRow;
  gRow.clear();
  if (row >= 1 && row <= vand::kRows)
    for (int column = 1; column <= vand::kColumns; ++column)
      vand::AppendUtf8(gRow, vand::Cp866ToUnicode(
                                 vand::probe::gShown.page[static_cast<std::size_t>((row - 1) * vand::kColumns + column - 1)].ch));
  return gRow.c_str();
}
// The cursor: row << 8 | column, negative while hidden.
EMSCRIPTEN_KEEPALIVE int vand_probe_cursor() {
  const auto& s = vand::probe::gShown;
  const int at = s.cursorRow << 8 | s.cursorColumn;
  return s.cursorVisible ? at : -at;
}
}
