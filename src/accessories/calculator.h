#pragma once
// The pop-up four-function calculator in its small window at the lower right of the
// screen (rows 20 to 24, columns 50 to 76). Operands are typed digit by digit, one
// character at a time; each result becomes the first operand of the next operation.

#include <string>

#include "ui/program_state.h"

namespace vand {

// One opening of the calculator; nothing of it survives the closing.
struct CalculatorState {
  bool inChain = false;        // the first operand of the chain has been given
  std::string operand;         // the operand being typed
  char endingKey = 0;          // "+", "-", "*", "/" or Enter that ended the latest operand; 0 for none
  char previousEndingKey = 0;  // the ending key of the operand before the one being typed
  char operation = 0;          // "+", "-", "*", "/", or Enter while the chain has no operator
  double firstOperand = 0;     // as typed, or the last result
  double lastSecondOperand = 0;  // repeated by Enter on an empty operand
  double result = 0;
};

// What one character does to the window.
struct CalculatorEffects {
  bool beep = false;
  bool close = false;     // Esc while the first operand of a chain is typed
  bool overflow = false;  // the result is beyond the range of double
  bool redraw = false;    // the window drawn anew, its display and sign blank
  std::string display = {};  // then written in the display: the operand or the result
  char sign = 0;          // written in the sign cell: an ending key ("=" for Enter); 0 for none
};

// The calculator's rule: one character typed (an extended key arrives as code 0 and then
// its scan code, each a character of its own) and what it changes.
CalculatorEffects StepCalculator(CalculatorState& state, char key);

// Runs until Esc is typed while the first operand of a chain is being typed. Leaves the
// window on the screen and the colours 14 on 12 in force; the caller restores its page.
// A result beyond the range of double is run-time error 6.
void RunCalculator(ProgramState& m);

// The window with a blank display and a blank sign cell.
void DrawCalculator(ProgramState& m);

}  // namespace vand
