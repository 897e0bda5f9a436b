#pragma once
// The goodbye: the closing figure drawn line by line on the graphics screen, then a key.

#include "ui/program_state.h"

namespace vand {

// Draws the figure of core/closing_figure.h in colour 2 (a key typed meanwhile is taken
// and ignored), then waits for a key; the graphics screen stays up for the way out.
void DrawClosingFigure(ProgramState& m);

}  // namespace vand
