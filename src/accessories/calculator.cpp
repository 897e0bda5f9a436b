#include "accessories/calculator.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "calc/decimal_chars.h"
#include "calc/number_picture.h"
#include "text/cp866.h"

namespace vand {

namespace {

constexpr int kDisplayRow = 22;
constexpr int kDisplayColumn = 57;
constexpr int kSignColumn = 53;
constexpr std::size_t kMaxOperandLength = 16;
constexpr int kMaxWholeDigits = 9;

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The key that ends an operand.
bool IsEndingKey(char c) { return IsOperator(c) || c == kEnterChar || c == kEscChar; }

// The digits, ".", "+", "-", "*", "/", Enter and Esc.
bool IsCalculatorKey(char c) { return (c >= '0' && c <= '9') || c == '.' || IsEndingKey(c); }

// Digits of the whole-number part of the operand's value; leading zeros do not count.
int WholeDigits(std::string_view operand) {
  std::string_view whole = operand.substr(0, operand.find('.'));
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  return static_cast<int>(whole.size());
}

// "." alone and the empty operand count as 0.
double OperandValue(std::string_view operand) {
  double value = 0;
  DecimalFromChars(operand.data(), operand.data() + operand.size(), value);
  return value;
}

bool Refused(std::string_view operand, char digitOrPoint) {
  if (digitOrPoint == '.') return operand.find('.') != std::string_view::npos;
  return WholeDigits(operand) >= kMaxWholeDigits || operand.size() >= kMaxOperandLength;
}

// The operand just ended by `ending` applied to the chain: the next result.
CalculatorEffects Compute(CalculatorState& s, std::string_view operand, char ending) {
  CalculatorEffects e;
  // An Enter leaves the operation in force, so that it is repeated.
  if (IsOperator(s.previousEndingKey)) s.operation = s.previousEndingKey;
  double second = OperandValue(operand);
  if (operand.empty() && ending == kEnterChar) {
    if (IsOperator(s.previousEndingKey)) {
      second = s.firstOperand;  // 5 * Enter squares 5
    } else {
      second = s.lastSecondOperand;  // the last operation once more on the last result
      s.firstOperand = s.result;
    }
  }
  const double x = s.firstOperand;
  double y = second;
  switch (s.operation) {
    case '+': s.result = x + y; break;
    case '-': s.result = x - y; break;
    case '*': s.result = x * y; break;
    case '/':
      if (y == 0) {
        e.beep = true;
        y = 1e-10;
      }
      s.result = x / y;
      break;
    default: break;  // no operator in the chain yet: the result stays
  }
  if (!std::isfinite(s.result)) {
    e.overflow = true;
    return e;
  }
  e.redraw = true;
  e.display = NumberPicture(s.result, "#########.######");
  e.sign = ending;
  s.lastSecondOperand = second;
  s.previousEndingKey = ending;
  // The result goes on to the next step as the full double, not as its printed text.
  s.firstOperand = s.result;
  return e;
}

// The sign cell shows the key that ended the latest operand, "=" for Enter.
void WriteSign(Console& c, char endingKey) {
  c.SetColour(DosColour::Yellow, DosColour::LightRed);
  if (endingKey == 0) return;
  c.WriteAt(kDisplayRow, kSignColumn, std::string(1, endingKey == kEnterChar ? '=' : endingKey));
}

void Show(ProgramState& m, const CalculatorEffects& e) {
  Console& c = m.console;
  if (e.beep) c.Beep();
  if (e.redraw) DrawCalculator(m);
  if (!e.display.empty()) {
    c.SetColour(DosColour::Blue, DosColour::Cyan);
    // A result too wide for the field runs on over the frame and stops at the end of
    // the row.
    c.WriteAt(kDisplayRow, kDisplayColumn, std::string_view(e.display).substr(0, kColumns - kDisplayColumn + 1));
  }
  if (e.sign != 0 || e.redraw) WriteSign(c, e.sign);
}

}  // namespace

CalculatorEffects StepCalculator(CalculatorState& s, char key) {
  if (!IsCalculatorKey(key)) return {.beep = true};
  if (!IsEndingKey(key)) {
    if (Refused(s.operand, key)) return {.beep = true};
    s.operand += key;
    return {.redraw = true, .display = s.operand, .sign = s.endingKey};
  }
  const std::string operand = std::exchange(s.operand, {});
  s.endingKey = key;
  if (!s.inChain) {
    if (key == kEscChar) return {.close = true, .sign = key};
    if (operand.empty()) {  // the chain starts again
      s.endingKey = 0;
      return {.beep = true, .redraw = true};
    }
    s.firstOperand = OperandValue(operand);
    s.previousEndingKey = s.operation = key;
    s.inChain = true;
    return {.sign = key};
  }
  if (key == kEscChar) {  // a new chain, which keeps the last result and operation
    s.inChain = false;
    s.endingKey = 0;
    return {.redraw = true};
  }
  return Compute(s, operand, key);
}

void DrawCalculator(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  Console& c = m.console;
  c.SetColour(DosColour::Black, DosColour::Cyan);
  c.WriteAt(20, 50, "        КАЛЬКУЛЯТОР       "_cp);
  c.WriteAt(21, 50, " ╔═══╦══════════════════╗ "_cp);
  c.WriteAt(22, 50, " ║   ║                  ║ "_cp);
  c.WriteAt(23, 50, " ╚═══╩══════════════════╝ "_cp);
  c.SetColour(DosColour::LightGrey, DosColour::Black);  // the shadow, right of rows 21 to 23 and below the window
  for (int row = 21; row <= 23; ++row) c.WriteAt(row, 76, " ");
  c.WriteAt(24, 51, std::string(26, ' '));
}

void RunCalculator(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  CalculatorState state;
  DrawCalculator(m);
  for (;;) {
    char key;
    {
      ErrorLineMark reading(m.errorLine, error_line::kKeysAndBars);
      key = static_cast<char>(m.console.ReadChar());
    }
    const CalculatorEffects effects = StepCalculator(state, key);
    if (effects.overflow) {
      if (effects.beep) m.console.Beep();
      throw RunTimeError(6);
    }
    Show(m, effects);
    if (effects.close) return;
  }
}

}  // namespace vand
