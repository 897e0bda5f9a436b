#include "ui/screen_kit.h"

#include <string>

#include "platform/cp866.h"

namespace vand {

namespace {

std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

std::string FrameLine(std::string_view first, std::string_view inner, std::string_view last, int width) {
  std::string s(first);
  s += Repeat(inner, width - 2);
  s += last;
  return s;
}

// Row 25 in the fill colour, then the arrows placed into the cells just written.
void DrawArrowKeyBarBase(Machine& m) {
  Console& c = m.console;
  c.SetColour(m.colours.keyBarFill, m.colours.itemColour);
  c.WriteAt(25, 1, std::string(80, ' '));
  c.SetColour(14, m.colours.itemColour);
  c.WriteAt(25, 1, " ");
  c.SetCellChar(25, 1, 24);
  c.WriteAt(25, 2, "/ ");
  c.SetCellChar(25, 3, 25);
}

}  // namespace

void DrawFrame(Machine& m, int top, int left, int width, int height, int fg, int bg) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  Console& c = m.console;
  c.SetColour(fg, bg);
  c.WriteAt(top, left, FrameLine("╔"_cp, "═"_cp, "╗"_cp, width));
  for (int i = 1; i <= height - 2; ++i) c.WriteAt(top + i, left, FrameLine("║"_cp, " ", "║"_cp, width));
  c.WriteAt(top + height - 1, left, FrameLine("╚"_cp, "═"_cp, "╝"_cp, width));
}

void DrawShadowFrame(Machine& m, int top, int left, int width, int height, int fg, int bg, int shadowBg) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  DrawFrame(m, top, left, width, height, fg, bg);
  Console& c = m.console;
  c.SetColour(0, shadowBg);
  for (int i = 1; i <= height - 1; ++i) c.WriteAt(top + i, left + width, "█"_cp);
  c.WriteAt(top + height, left + 1, Repeat("█"_cp, width));
}

void DrawMainScreen(Machine& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  Console& c = m.console;
  c.SetTextMode();
  c.SetColour(1, 0);
  c.ClearScreen();
  c.SetColour(0, 5);
  c.WriteAt(1, 15, " ╔═══════════════════════════════════════════════╗ "_cp);
  c.WriteAt(2, 15, " ║                                               ║ "_cp);
  c.WriteAt(3, 15, " ╚═══════════════════════════════════════════════╝ "_cp);
  c.SetColour(15, 5);
  c.WriteAt(2, 22, "ПРОГРАММНЫЙ   КОМПЛЕКС  =ВАНДОРИСЕМА="_cp);
  DrawArrowKeyBarBase(m);
  c.WriteAt(25, 16, "Home/End");
  c.WriteAt(25, 38, "Enter");
  c.WriteAt(25, 50, "Esc/F10");
  c.WriteAt(25, 64, "F1");
  c.SetColour(3, m.colours.itemColour);
  c.WriteAt(25, 4, "-вверх/вниз"_cp);
  c.WriteAt(25, 24, "-сам.верх/низ"_cp);
  c.WriteAt(25, 43, "-выбор"_cp);
  c.WriteAt(25, 57, "-выход"_cp);
  c.WriteAt(25, 66, "-Help"_cp);
}

void DrawPromptKeyBar(Machine& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  Console& c = m.console;
  c.SetColour(14, 1);
  c.WriteAt(25, 1, std::string(80, ' '));
  c.WriteAt(25, 3, "F1");
  c.WriteAt(25, 14, "Enter");
  c.WriteAt(25, 26, "F10");
  c.SetColour(3, 1);
  c.WriteAt(25, 5, "-помощь"_cp);
  c.WriteAt(25, 19, "-ввод"_cp);
  c.WriteAt(25, 29, "-возврат"_cp);
}

void DrawHelpKeyBar(Machine& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  Console& c = m.console;
  DrawArrowKeyBarBase(m);
  c.WriteAt(25, 4, "/Home/End/PgUp/PgDn");
  c.WriteAt(25, 44, "Esc/F10");
  c.SetColour(3, m.colours.itemColour);
  c.WriteAt(25, 23, "-движение по тексту"_cp);
  c.WriteAt(25, 51, "-выход"_cp);
}

}  // namespace vand
