#pragma once
// The drawing kit shared by every screen: frames and the three fixed decorations.

#include <initializer_list>
#include <string_view>

#include "ui/machine.h"

namespace vand {

// Lines one under the other from (row, column), in the current colour.
void WriteLines(Console& c, int row, int column, std::initializer_list<std::string_view> lines);

void DrawFrame(Machine& m, int top, int left, int width, int height, DosColour fg, DosColour bg);
void DrawShadowFrame(Machine& m, int top, int left, int width, int height, DosColour fg, DosColour bg,
                     DosColour shadowBg);
// Clears the screen, draws the heading and the list key bar.
void DrawMainScreen(Machine& m);
void DrawPromptKeyBar(Machine& m);
void DrawHelpKeyBar(Machine& m);

}  // namespace vand
