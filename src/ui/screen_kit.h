#pragma once
// The drawing kit shared by every screen: frames and the three fixed decorations.

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/program_state.h"

namespace vand {

// Lines one under the other from (row, column), in the current colour.
void WriteLines(Console& c, int row, int column, std::initializer_list<std::string_view> lines);

// A rectangle of the screen: its top row and left column, counted from 1, and its size
// in cells.
struct Rect {
  int top;
  int left;
  int width;
  int height;
};

// One row of a frame `width` cells wide: `first`, then `inner` repeated, then `last`.
std::string FrameLine(std::string_view first, std::string_view inner, std::string_view last, int width);

// The double-line frame on the rectangle, its interior blank in bg.
void DrawFrame(ProgramState& m, const Rect& frame, DosColour fg, DosColour bg);
// The frame with a shadow one row down and one column right, black whatever shadowBg.
void DrawShadowFrame(ProgramState& m, const Rect& frame, DosColour fg, DosColour bg, DosColour shadowBg);
// Clears the screen, draws the heading and the list key bar.
void DrawMainScreen(ProgramState& m);
void DrawPromptKeyBar(ProgramState& m);
void DrawHelpKeyBar(ProgramState& m);

}  // namespace vand
