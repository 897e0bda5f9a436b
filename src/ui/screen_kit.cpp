/*
 * Draws the frames, the shadow, the heading and the three key bars through the console of the
 * shared state. Text goes out in the console's current colour, so the drawing functions set a
 * colour before they write and leave the last one set on return. The key bars differ only in the
 * KeyBar they hand to DrawKeyBar. Box characters are CP866, one byte to a cell, so counts of bytes
 * and of columns agree.
 */
#include "ui/screen_kit.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/cp866.h"

namespace vand {

namespace {

// A count of zero or less gives an empty string, so a frame line narrower than two cells gets its
// two ends and no inner part.
std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// A key bar on row 25: the row filled, the up and down arrows where the bar begins with
// them, then the keys in yellow and what they do in cyan, all on the item colour.
struct KeyBarText {
  int column;
  std::string_view text;
};

// The lists only refer to their elements, so a KeyBar is built inside the call that draws it and
// is not kept.
struct KeyBar {
  DosColour fillForeground;
  bool arrows;
  std::initializer_list<KeyBarText> keys;
  std::initializer_list<KeyBarText> meanings;
};

constexpr DosColour kKeyColour = DosColour::Yellow;
constexpr DosColour kMeaningColour = DosColour::Cyan;

void DrawKeyBar(ProgramState& m, const KeyBar& bar) {
  Console& c = m.console;
  const DosColour bg = m.colours.itemColour;
  c.SetColour(bar.fillForeground, bg);
  // The 80 blanks wipe the bar drawn before, whose texts may have stood in other columns.
  c.WriteAt(25, 1, std::string(80, ' '));
  c.SetColour(kKeyColour, bg);
  if (bar.arrows) {
    // The arrows are codes 24 and 25, put into the cells after the text is written.
    c.WriteAt(25, 1, " ");
    c.SetCellChar(25, 1, 24);
    // This text covers columns 2 and 3; code 25 then replaces the blank in column 3, which gives
    // up arrow, slash, down arrow.
    c.WriteAt(25, 2, "/ ");
    c.SetCellChar(25, 3, 25);
  }
  for (const KeyBarText& key : bar.keys) c.WriteAt(25, key.column, key.text);
  c.SetColour(kMeaningColour, bg);
  for (const KeyBarText& meaning : bar.meanings) c.WriteAt(25, meaning.column, meaning.text);
}

}  // namespace

std::string FrameLine(std::string_view first, std::string_view inner, std::string_view last, int width) {
  std::string s(first);
  // The width counts both ends: 20 cells are one corner, 18 inner pieces and one corner.
  s += Repeat(inner, width - 2);
  s += last;
  return s;
}

void WriteLines(Console& c, int row, int column, std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) c.WriteAt(row++, column, line);
}

void DrawFrame(ProgramState& m, const Rect& frame, DosColour fg, DosColour bg) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  Console& c = m.console;
  const auto [top, left, width, height] = frame;
  c.SetColour(fg, bg);
  c.WriteAt(top, left, FrameLine("╔"_cp, "═"_cp, "╗"_cp, width));
  // A frame of height 4 at row 5 has its lines on rows 5 and 8 and blank rows 6 and 7 between
  // them.
  for (int i = 1; i <= height - 2; ++i) c.WriteAt(top + i, left, FrameLine("║"_cp, " ", "║"_cp, width));
  c.WriteAt(top + height - 1, left, FrameLine("╚"_cp, "═"_cp, "╝"_cp, width));
}

void DrawShadowFrame(ProgramState& m, const Rect& frame, DosColour fg, DosColour bg, DosColour shadowBg) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  DrawFrame(m, frame, fg, bg);
  Console& c = m.console;
  const auto [top, left, width, height] = frame;
  // A full block shows only its foreground: the shadow is black.
  c.SetColour(DosColour::Black, shadowBg);
  // For top 5, left 10, width 20 and height 4 this fills column 30 on rows 6 to 8, and the next
  // line fills row 9 from column 11 to 30.
  for (int i = 1; i <= height - 1; ++i) c.WriteAt(top + i, left + width, "█"_cp);
  c.WriteAt(top + height, left + 1, Repeat("█"_cp, width));
}

void DrawMainScreen(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  Console& c = m.console;
  c.SetTextMode();
  c.SetColour(DosColour::Blue, DosColour::Black);
  c.ClearScreen();
  c.SetColour(DosColour::Black, DosColour::Magenta);
  WriteLines(c, 1, 15,
             {" ╔═══════════════════════════════════════════════╗ "_cp,
              " ║                                               ║ "_cp,
              " ╚═══════════════════════════════════════════════╝ "_cp});
  c.SetColour(DosColour::White, DosColour::Magenta);
  // The title goes over the blank middle line of the box, so the box has to be written first.
  c.WriteAt(2, 22, "ПРОГРАММНЫЙ   КОМПЛЕКС  =ВАНДОРИСЕМА="_cp);
  DrawKeyBar(m, {m.colours.keyBarFill, true,
                 {{16, "Home/End"}, {38, "Enter"}, {50, "Esc/F10"}, {64, "F1"}},
                 {{4, "-вверх/вниз"_cp}, {24, "-сам.верх/низ"_cp}, {43, "-выбор"_cp}, {57, "-выход"_cp}, {66, "-Help"_cp}}});
}

void DrawPromptKeyBar(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  DrawKeyBar(m, {kKeyColour, false,
                 {{3, "F1"}, {14, "Enter"}, {26, "F10"}},
                 {{5, "-помощь"_cp}, {19, "-ввод"_cp}, {29, "-возврат"_cp}}});
}

void DrawHelpKeyBar(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  DrawKeyBar(m, {m.colours.keyBarFill, true,
                 {{4, "/Home/End/PgUp/PgDn"}, {44, "Esc/F10"}},
                 {{23, "-движение по тексту"_cp}, {51, "-выход"_cp}}});
}

}  // namespace vand
