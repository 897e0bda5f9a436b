#pragma once
// What the program shows: the 25 x 80 text page of CP866 cells with DOS colours, or the
// 320 x 200 four-colour graphics screen of the closing drawing.

#include <array>
#include <cstdint>
#include <iterator>

namespace vand {

// The notice of a screen too small for the 80 x 25 cells, in Russian and English (UTF-8),
// the same in the terminal and in the window; the empty line keeps the two apart.
inline constexpr const char* kEnlargeNotice[] = {"Увеличьте окно терминала", "до 80 x 25 символов.", "",
                                                 "Please enlarge the terminal", "to 80 x 25 characters."};

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  // DOS colour 0..15
  std::uint8_t bg = 0;  // DOS colour 0..15; 8..15 show as the dark eight
  friend bool operator==(const Cell&, const Cell&) = default;
};

using TextPage = std::array<Cell, kRows * kColumns>;
using Framebuffer = std::array<std::uint8_t, kGraphicsWidth * kGraphicsHeight>;

enum class DisplayMode { Text, Graphics };

struct DisplayState {
  DisplayMode mode = DisplayMode::Text;
  const TextPage* text = nullptr;
  const Framebuffer* graphics = nullptr;
  bool cursorVisible = false;
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80
  // The cursor is to stand at (cursorRow, cursorColumn) even while hidden: on what the
  // user is asked to look at, which a screen reader or a braille display follows.
  bool cursorRests = false;
};

}  // namespace vand
