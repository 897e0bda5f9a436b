#pragma once
// The drawing kit shared by every screen: frames and the three fixed decorations.

#include "ui/machine.h"

namespace vand {

void DrawFrame(Machine& m, int top, int left, int width, int height, int fg, int bg);
void DrawShadowFrame(Machine& m, int top, int left, int width, int height, int fg, int bg, int shadowBg);
// Clears the screen, draws the heading and the list key bar.
void DrawMainScreen(Machine& m);
void DrawPromptKeyBar(Machine& m);
void DrawHelpKeyBar(Machine& m);

}  // namespace vand
