#pragma once
// What the page shows, kept for the tests that drive it (their probes read the cells as
// the program drew them, not the canvas's pixels): the last display presented.

#include "platform/display.h"

namespace vand::probe {

void Shown(const DisplayState& display);
void Forget();

}  // namespace vand::probe
