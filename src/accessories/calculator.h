#pragma once
// The pop-up four-function calculator in its small window at the lower right of the
// screen (rows 20 to 24, columns 50 to 76). Operands are typed digit by digit, one
// character at a time; each result becomes the first operand of the next operation.

#include "ui/machine.h"

namespace vand {

// Runs until Esc is typed while the first operand of a chain is being typed. Leaves the
// window on the screen and the colours 14 on 12 in force; the caller restores its page.
// A result beyond the range of double is run-time error 6.
void RunCalculator(Machine& m);

// The window with a blank display and a blank sign cell.
void DrawCalculator(Machine& m);

}  // namespace vand
