#include "platform/windows/console_cells.h"

#include <algorithm>

#include "platform/shared/braille.h"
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

CHAR_INFO HalfBlockAt(const Framebuffer& pixels, int row, int column) {
  // The mode's palette in DOS colours, as for the braille cells.
  static constexpr std::uint8_t kModeColour[4] = {0, 3, 5, 7};
  int half[2] = {0, 0};  // the mode colour of the last lit pixel of each half, 0 for none
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      if (const int v = pixels[(row * 8 + y) * kGraphicsWidth + column * 4 + x] & 3) half[y / 4] = v;
  const std::uint8_t top = kModeColour[half[0]], bottom = kModeColour[half[1]];
  CHAR_INFO out{};
  if (half[0] == 0 && half[1] == 0) {
    out.Char.UnicodeChar = L' ';
    out.Attributes = Attributes(0, 0);
  } else if (half[0] == 0) {
    out.Char.UnicodeChar = L'\u2584';  // lower half
    out.Attributes = Attributes(bottom, 0);
  } else if (half[1] == half[0]) {
    out.Char.UnicodeChar = L'\u2588';  // full block
    out.Attributes = Attributes(top, 0);
  } else {
    out.Char.UnicodeChar = L'\u2580';  // upper half over the lower one's colour, or black
    out.Attributes = Attributes(top, bottom);
  }
  return out;
}

bool FaceHasBraille(const wchar_t* face) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face);
  bool has = false;
  if (font != nullptr) {
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    const wchar_t braille[] = {L'\u2801', L'\u2847', L'\u28B8', L'\u28FF'};
    WORD glyphs[4] = {};
    // GDI gives another face for one it lacks: that one says nothing of the console's.
    if (GetTextFaceW(dc, LF_FACESIZE, chosen) > 0 && lstrcmpiW(chosen, face) == 0 &&
        GetGlyphIndicesW(dc, braille, 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 4)
      has = std::none_of(std::begin(glyphs), std::end(glyphs), [](WORD g) { return g == 0xFFFF; });
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
  return has;
}

std::vector<std::wstring> EnlargeNoticeLines() {
  std::vector<std::wstring> lines;
  for (const char* line : kEnlargeNotice) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, line, -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line, -1, wide.data(), n);
    wide.resize(wide.size() - 1);  // the terminating zero
    lines.push_back(std::move(wide));
  }
  return lines;
}

ConsoleCells CellsOf(const DisplayState& display, GraphicsGlyphs glyphs) {
  ConsoleCells cells{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      CHAR_INFO& out = cells[r * kColumns + c];
      if (display.mode == DisplayMode::Graphics && display.graphics != nullptr && glyphs == GraphicsGlyphs::HalfBlocks) {
        out = HalfBlockAt(*display.graphics, r, c);
      } else if (display.mode == DisplayMode::Graphics && display.graphics != nullptr) {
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
