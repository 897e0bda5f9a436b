#include "accessories/calculator.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "calc/number_picture.h"
#include "platform/cp866.h"

namespace vand {

namespace {

constexpr int kDisplayRow = 22;
constexpr int kDisplayColumn = 57;
constexpr int kSignColumn = 53;
constexpr std::size_t kMaxOperandLength = 16;
constexpr int kMaxWholeDigits = 9;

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

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The sign cell shows the key that ended the latest operand, "=" for Enter.
void WriteSign(Console& c, char endingKey) {
  c.SetColour(DosColour::Yellow, DosColour::LightRed);
  if (endingKey == 0) return;
  c.WriteAt(kDisplayRow, kSignColumn, std::string(1, endingKey == kEnterChar ? '=' : endingKey));
}

// Digits of the whole-number part of the operand's value; leading zeros do not count.
int WholeDigits(std::string_view operand) {
  std::string_view whole = operand.substr(0, operand.find('.'));
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  return static_cast<int>(whole.size());
}

// "." alone and the empty operand count as 0.
double OperandValue(std::string_view operand) {
  double value = 0;
  std::from_chars(operand.data(), operand.data() + operand.size(), value);
  return value;
}

// The digits, ".", "+", "-", "*", "/", Enter and Esc.
bool IsCalculatorKey(char c) {
  return (c >= '0' && c <= '9') || c == '.' || IsOperator(c) || c == kEnterChar || c == kEscChar;
}

int CountDecimalPoints(std::string_view operand) {
  int points = 0;
  for (char ch : operand) points += ch == '.';
  return points;
}

// Reads one operand into `operand` and leaves the key that ended it in state.endingKey.
void ReadOperand(Machine& m, CalculatorState& state, std::string& operand) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  Console& c = m.console;
  operand.clear();
  for (;;) {
    // An extended key arrives as code 0 and then its scan code, and each is refused on
    // its own; a function key arrives as its marker alone.
    const char ch = static_cast<char>(c.ReadChar());
    if (!IsCalculatorKey(ch)) {
      c.Beep();
      continue;
    }
    if (IsOperator(ch) || ch == kEnterChar || ch == kEscChar) {
      state.endingKey = ch;
      WriteSign(c, ch);
      return;
    }
    const bool refused = ch == '.' ? CountDecimalPoints(operand) >= 1
                                   : WholeDigits(operand) >= kMaxWholeDigits || operand.size() >= kMaxOperandLength;
    if (refused) {
      c.Beep();
      continue;
    }
    operand += ch;
    DrawCalculator(m);
    c.SetColour(DosColour::Blue, DosColour::Cyan);
    c.WriteAt(kDisplayRow, kDisplayColumn, operand);
    WriteSign(c, state.endingKey);
  }
}

}  // namespace

void DrawCalculator(Machine& m) {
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

void RunCalculator(Machine& m) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  CalculatorState s;
  std::string first, second;
  for (;;) {  // a new chain
    DrawCalculator(m);
    s.endingKey = 0;
    ReadOperand(m, s, first);
    if (s.endingKey == kEscChar) return;
    if (first.empty()) {
      c.Beep();
      continue;
    }
    s.firstOperand = OperandValue(first);
    s.previousEndingKey = s.operation = s.endingKey;

    for (;;) {  // one result for every further operand
      ReadOperand(m, s, second);
      if (s.endingKey == kEscChar) break;
      const char ending = s.endingKey;
      // An Enter leaves the operation in force, so that it is repeated.
      if (IsOperator(s.previousEndingKey)) s.operation = s.previousEndingKey;
      s.secondOperand = OperandValue(second);
      if (second.empty() && ending == kEnterChar) {
        if (IsOperator(s.previousEndingKey)) {
          s.secondOperand = s.firstOperand;  // 5 * Enter squares 5
        } else {
          s.secondOperand = s.lastSecondOperand;  // the last operation once more on the last result
          s.firstOperand = s.result;
        }
      }
      const double x = s.firstOperand;
      double y = s.secondOperand;
      switch (s.operation) {
        case '+': s.result = x + y; break;
        case '-': s.result = x - y; break;
        case '*': s.result = x * y; break;
        case '/':
          if (y == 0) {
            c.Beep();
            y = 1e-10;
          }
          s.result = x / y;
          break;
        default: break;  // no operator in the chain yet: the result stays
      }
      if (!std::isfinite(s.result)) throw RunTimeError(6);

      DrawCalculator(m);
      c.SetColour(DosColour::Blue, DosColour::Cyan);
      // A result too wide for the field runs on over the frame and stops at the end of
      // the row.
      const std::string text = NumberPicture(s.result, "#########.######");
      c.WriteAt(kDisplayRow, kDisplayColumn, std::string_view(text).substr(0, kColumns - kDisplayColumn + 1));
      WriteSign(c, ending);

      s.lastSecondOperand = s.secondOperand;
      s.previousEndingKey = ending;
      // The result goes on to the next step as the full double, not as its printed text.
      s.firstOperand = s.result;
    }
  }
}

}  // namespace vand
