#pragma once
// The pop-up four-function calculator in its small window at the lower right of the
// screen (rows 20 to 24, columns 50 to 76). Operands are typed digit by digit, one
// character at a time; each result becomes the first operand of the next operation.

#include <string>
#include <string_view>

#include "ui/machine.h"

namespace vand {

// One opening of the calculator; nothing of it survives the closing.
struct CalculatorState {
  char endingKey = 0;          // "+", "-", "*", "/", Enter or Esc that ended the latest operand; 0 for none
  char previousEndingKey = 0;  // the ending key of the operand before the one being typed
  char operation = 0;          // "+", "-", "*", "/", or Enter while the chain has no operator
  double firstOperand = 0;     // as typed, or the last result
  double secondOperand = 0;
  double lastSecondOperand = 0;  // repeated by Enter on an empty operand
  double result = 0;
};

// Runs until Esc is typed while the first operand of a chain is being typed. Leaves the
// window on the screen and the colours 14 on 12 in force; the caller restores its page.
// A result beyond the range of double is run-time error 6.
void RunCalculator(Machine& m);

// Reads one operand into `operand` and leaves the key that ended it in state.endingKey.
void ReadOperand(Machine& m, CalculatorState& state, std::string& operand);

// The digits, ".", "+", "-", "*", "/", Enter and Esc.
bool IsCalculatorKey(char c);
int CountDecimalPoints(std::string_view operand);

// The window with a blank display and a blank sign cell.
void DrawCalculator(Machine& m);

}  // namespace vand
