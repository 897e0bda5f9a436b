#include "platform/picture/window_picture.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "text/cp866.h"
#include "text/vga_palette.h"
#include "platform/picture/window_font.h"

namespace vand {

namespace {

// The underline cursor: scan lines 13 and 14 of the 16 of a cell, as the VGA BIOS set it.
constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;

}  // namespace

void DrawPicture(const DisplayState& display, Picture& picture, const DisplayState* before,
                 std::vector<PictureRect>* drawn) {
  if (drawn != nullptr) drawn->clear();
  const auto whole = [&] {
    if (drawn != nullptr) drawn->push_back({0, 0, kPictureWidth, kPictureHeight});
  };
  if (display.mode == DisplayMode::Graphics) {
    whole();
    if (!display.graphics) {
      picture.fill(0);
      return;
    }
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        picture[y * kPictureWidth + x] = kGraphicsColours[(*display.graphics)[(y / 2) * kGraphicsWidth + x / 2] & 3];
    return;
  }
  if (!display.text) {
    whole();
    picture.fill(0);
    return;
  }
  const bool incremental = before != nullptr && before->mode == DisplayMode::Text && before->text;
  if (!incremental) whole();
  const auto cursorAt = [](const DisplayState& d, int r, int c) {
    return d.cursorVisible && d.cursorRow == r + 1 && d.cursorColumn == c + 1;
  };
  // The column of a row's shown cursor, -1 where the row shows none.
  const auto rowCursor = [](const DisplayState& d, int r) {
    return d.cursorVisible && d.cursorRow == r + 1 && d.cursorColumn >= 1 && d.cursorColumn <= kColumns ? d.cursorColumn
                                                                                                     : -1;
  };
  for (int r = 0; r < kRows; ++r) {
    const Cell* now = &(*display.text)[r * kColumns];
    // A row whose cells and cursor are as before is passed over whole.
    if (incremental && rowCursor(display, r) == rowCursor(*before, r) &&
        std::equal(now, now + kColumns, &(*before->text)[r * kColumns]))
      continue;
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = now[c];
      const Glyph& glyph = kWindowFont[cell.ch];
      const std::uint8_t fg = cell.fg & 15, bg = cell.bg & 7;
      const bool cursor = cursorAt(display, r, c);
      if (incremental && (*before->text)[r * kColumns + c] == cell && cursorAt(*before, r, c) == cursor) continue;
      for (int line = 0; line < kGlyphHeight; ++line) {
        std::uint8_t bits = glyph[line];
        if (cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
        std::uint8_t* out = &picture[(r * kGlyphHeight + line) * kPictureWidth + c * kGlyphWidth];
        for (int x = 0; x < kGlyphWidth; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
      if (drawn != nullptr && incremental) {
        PictureRect cellRect{c * kGlyphWidth, r * kGlyphHeight, kGlyphWidth, kGlyphHeight};
        if (!drawn->empty() && drawn->back().y == cellRect.y && drawn->back().x + drawn->back().w == cellRect.x)
          drawn->back().w += kGlyphWidth;
        else
          drawn->push_back(cellRect);
      }
    }
  }
}

int LargestScale(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / kPictureWidth, areaHeight / kPictureHeight));
}

Placement PlacePicture(int windowWidth, int windowHeight) {
  Placement p;
  p.scale = LargestScale(windowWidth, windowHeight);
  p.left = (windowWidth - kPictureWidth * p.scale) / 2;
  p.top = (windowHeight - kPictureHeight * p.scale) / 2;
  return p;
}

std::vector<std::uint8_t> NoticePicture(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  constexpr int kLines = std::size(kEnlargeNotice);
  const int top = std::max(0, (height - kLines * 16) / 2);
  for (int line = 0; line < kLines; ++line) {
    const std::string text = Utf8ToCp866(kEnlargeNotice[line]).value_or("");
    const int left = std::max(0, (width - static_cast<int>(text.size()) * 8) / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Glyph& glyph = kWindowFont[static_cast<std::uint8_t>(text[i])];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          const int px = left + static_cast<int>(i) * 8 + x, py = top + line * 16 + y;
          if (px < width && py < height && (glyph[y] & (0x80 >> x)))
            pixels[static_cast<std::size_t>(py) * width + px] = 7;
        }
    }
  }
  return pixels;
}

}  // namespace vand
