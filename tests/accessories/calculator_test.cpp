/*
 * Tests the calculator on two levels. AfterKeys feeds StepCalculator one character at a time and
 * gathers its effects without a screen, while CalculatorFixture plays a key script to
 * RunCalculator on a fake machine and reads the result from the console's cells. Both take their
 * keys as one string, in which an extended key is a zero followed by its scan code. The remaining
 * tests check closing, overflow, the window with its shadow and the colours.
 */
#include "accessories/calculator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "support/fake_machine.h"
#include "ui/keys.h"

namespace vand {
namespace {

using test::RowText;

// An extended key inside a key script: code 0 and the scan code, as the program sees it.
std::string Ext(std::uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The constructor queues the whole script before the calculator runs. A test then calls
// RunCalculator on m and reads the screen through Display and Sign.
struct CalculatorFixture : test::FakeMachine {
  // The calculator opened from a prompt step: the function keys carry marker plus Enter.
  explicit CalculatorFixture(std::string_view keys) {
    SetKeyMarkers(m.console, true);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // A zero takes the next character with it as the scan code, so a zero must not be the last
      // character of a script. Ext builds the pair.
      if (keys[i] == '\0')
        term.Key(static_cast<std::uint8_t>(keys[++i]));
      else
        term.Type(keys.substr(i, 1));
    }
  }
  // The display starts at column 57, so the usual 16 characters end at column 72.
  std::string Display(std::size_t width = 16) const { return RowText(m.console, 22, 57, 56 + static_cast<int>(width)); }
  std::string Sign() const { return RowText(m.console, 22, 53, 53); }
};

// The rule alone: the keys as the calculator reads them, one character at a time, and
// what the window shows after them.
struct StepCase {
  const char* what;
  std::string keys;
  std::string display;  // the display's text, trailing blanks left off
  char sign;            // the ending key in the sign cell, 0 for a blank one
  int bells;
};

struct Window {
  std::string display;
  char sign = 0;
  int bells = 0;
  bool closed = false;
};

// Plays the part of the screen: the state lives across the keys, and each key's effects are laid
// over what the window showed before. An empty display or a zero sign in the effects leaves the
// earlier one standing.
Window AfterKeys(std::string_view keys) {
  CalculatorState state;
  Window w;
  for (char key : keys) {
    // Checked before each key, so a script passes only if nothing but its last key closes the
    // calculator.
    EXPECT_FALSE(w.closed) << "a key after the closing";
    const CalculatorEffects e = StepCalculator(state, key);
    EXPECT_FALSE(e.overflow);
    w.bells += e.beep;
    w.closed = e.close;
    // The clearing comes before the new text and sign, so a key that does both ends with its own
    // text on show.
    if (e.redraw) w.display.clear(), w.sign = 0;
    if (!e.display.empty()) w.display = e.display;
    if (e.sign != 0) w.sign = e.sign;
  }
  return w;
}

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

// GoogleTest takes only letters, digits and underscores in a test name, so "a marker" becomes
// a_marker. Names must also be unique, so two cases may not differ in punctuation alone.
std::string CaseName(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

class CalculatorStep : public testing::TestWithParam<StepCase> {};

TEST_P(CalculatorStep, ShowsAfterTheKeys) {
  const StepCase& k = GetParam();
  const Window w = AfterKeys(k.keys);
  EXPECT_FALSE(w.closed);
  EXPECT_EQ(w.display, k.display);
  // Adding 0 turns the characters into ints, so a failure shows their codes even where the sign is
  // 0.
  EXPECT_EQ(w.sign + 0, k.sign + 0);
  EXPECT_EQ(w.bells, k.bells);
}

// The step reports the ending key itself, here Enter; the equals sign appears only in the cases
// that read the screen.
constexpr char kEq = kEnterChar;
const std::string kUp = Ext(scan::kUp);

// An Enter with no second operand uses the first one again, so 5* gives 25, and a further Enter
// repeats the last operation: 2+3 gives 5, then 8, then 11. The literals are split after \x1b
// where a digit follows, since a hex escape would otherwise take in that digit as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, CalculatorStep,
    testing::Values(
        StepCase{"sum", "2+3\r", "        5.000000", kEq, 0},
        StepCase{"chain shows the sum under the next operator", "2+3*", "        5.000000", '*', 0},
        StepCase{"chain", "2+3*4\r", "       20.000000", kEq, 0},
        StepCase{"number times itself", "5*\r", "       25.000000", kEq, 0},
        StepCase{"repeat once", "2+3\r\r", "        8.000000", kEq, 0},
        StepCase{"repeat twice", "2+3\r\r\r", "       11.000000", kEq, 0},
        StepCase{"no operator keeps the result", "5\r3\r", "        0.000000", kEq, 0},
        StepCase{"operand while typed shows the operation to come", "2+3", "3", '+', 0},
        StepCase{"tenth whole digit refused", "1234567890", "123456789", 0, 1},
        StepCase{"point after nine digits, no digit after it", "123456789.1", "123456789.", 0, 1},
        StepCase{"leading zero does not count", "01234567890", "0123456789", 0, 1},
        StepCase{"sixteen characters", "0.123456789012345", "0.12345678901234", 0, 1},
        StepCase{"second point refused", "1.2.3", "1.23", 0, 1},
        StepCase{"division by zero", "7/0\r", "%70000000000.000000", kEq, 1},
        StepCase{"Esc in a chain clears", "2+3\x1b", "", 0, 0},
        StepCase{"Esc starts a new chain", "2+3\x1b" "4*5\r", "       20.000000", kEq, 0},
        StepCase{"a new chain keeps the result", "2+3\r\x1b" "4\r1\r", "        5.000000", kEq, 0},
        StepCase{"operator first", "+", "", 0, 1},
        StepCase{"Enter first", "\r", "", 0, 1},
        StepCase{"the chain starts again after an empty operand", "+2+3\r", "        5.000000", kEq, 1},
        StepCase{"letter", "2a", "2", 0, 1},
        StepCase{"a marker", "2\xDD+3\r", "        5.000000", kEq, 1},
        StepCase{"an extended key beeps for both its characters", "2" + kUp + "+3\r", "        5.000000", kEq, 2}),
    [](const testing::TestParamInfo<StepCase>& info) { return CaseName(info.param.what); });

// In the longer scripts the first Esc only drops the chain and the second one closes. AfterKeys
// also fails if the closing comes before the last key.
TEST(CalculatorStep, EscWhileTheFirstOperandIsTypedCloses) {
  for (const std::string keys : {"\x1b", "5\x1b", "2+\x1b\x1b", "2+3\r\x1b\x1b"}) {
    EXPECT_TRUE(AfterKeys(keys).closed) << keys;
  }
}

// Through the console: the sign as the screen shows it, a result wider than its field,
// and the keys that come as more than one character or as a function key's string.
struct DisplayCase {
  const char* what;
  std::string keys;
  std::string display;  // from column 57, blanks included
  std::string sign;     // column 53
  int bells;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.what; }

class CalculatorDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(CalculatorDisplay, ShowsAfterTheKeys) {
  const DisplayCase& k = GetParam();
  CalculatorFixture f(k.keys);
  // The script runs out while the calculator waits for the next character.
  EXPECT_THROW(RunCalculator(f.m), test::ScriptEnded);
  // The length of the expected text sets how many columns are read. The division by zero has 19
  // characters and is read up to column 75, the others up to column 72.
  EXPECT_EQ(f.Display(k.display.size()), k.display);
  EXPECT_EQ(f.Sign(), k.sign);
  EXPECT_EQ(f.term.bells, k.bells);
}

// The expected texts keep their blanks, so a cleared display has to show 16 blank cells and not
// merely lack new text.
INSTANTIATE_TEST_SUITE_P(
    Keys, CalculatorDisplay,
    testing::Values(
        DisplayCase{"sum", "2+3\r", "        5.000000", "=", 0},
        DisplayCase{"operand while typed shows the operation to come", "2+3", "3               ", "+", 0},
        DisplayCase{"division by zero", "7/0\r", "%70000000000.000000", "=", 1},
        DisplayCase{"Esc in a chain clears", "2+3\x1b", "                ", " ", 0},
        DisplayCase{"calculator marker, its Enter dropped", "2" + Ext(scan::kF3) + "+3\r", "        5.000000", "=", 1},
        DisplayCase{"help marker", "2" + Ext(scan::kF1), "2               ", " ", 1},
        DisplayCase{"arrow beeps for both its characters", "2" + kUp + "+3\r", "        5.000000", "=", 2},
        DisplayCase{"unmarked function key", "2" + Ext(scan::F(5)), "2               ", " ", 2}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return CaseName(info.param.what); });

TEST(Calculator, EscWhileTheFirstOperandIsTypedCloses) {
  for (const std::string keys : {"\x1b", "5\x1b", "2+\x1b\x1b", "2+3\r\x1b\x1b"}) {
    CalculatorFixture f(keys);
    EXPECT_NO_THROW(RunCalculator(f.m)) << keys;
    EXPECT_TRUE(f.term.ScriptDone()) << keys;
    // These are the colours the calculator leaves set in the console when it closes.
    EXPECT_EQ(f.m.console.Foreground(), DosColour::Yellow);
    EXPECT_EQ(f.m.console.Background(), DosColour::LightRed);
  }
}

TEST(Calculator, AResultBeyondDoubleIsOverflow) {
  // 999999999 to ever higher powers: the 35th is past the range of double.
  CalculatorFixture f("999999999*" + std::string(40, '\r'));
  // This mark is still alive in the catch block, yet the line expected there is kStartUp and not
  // the caller's kConsultation.
  ErrorLineMark caller(f.m.errorLine, error_line::kConsultation);
  try {
    RunCalculator(f.m);
    FAIL() << "no overflow";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.ErrorNumber(), 6);
    EXPECT_EQ(f.m.errorLine.Current(), error_line::kStartUp);
  }
  EXPECT_FALSE(f.term.ScriptDone());
}

TEST(Calculator, WindowWithItsShadow) {
  CalculatorFixture f("");
  Console& c = f.m.console;
  c.SetColour(DosColour::Green, DosColour::Red);
  // The x marks show where the window and its shadow end, because a cell that was not drawn over
  // still holds one.
  for (int row = 19; row <= 24; ++row) c.WriteAt(row, 1, std::string(80, 'x'));
  DrawCalculator(f.m);

  // The window covers columns 50 to 75. Its top row has no shadow, so column 76 still shows an x;
  // on the rows below the shadow takes column 76, and on row 24 it runs from column 51 to 76.
  EXPECT_EQ(RowText(c, 20, 49, 77), "x        КАЛЬКУЛЯТОР       xx");
  EXPECT_EQ(RowText(c, 21, 49, 77), "x ╔═══╦══════════════════╗  x");
  EXPECT_EQ(RowText(c, 22, 49, 77), "x ║   ║                  ║  x");
  EXPECT_EQ(RowText(c, 23, 49, 77), "x ╚═══╩══════════════════╝  x");
  EXPECT_EQ(RowText(c, 24, 49, 77), "xx                          x");
  const Cell window = c.At(21, 51), shadowRight = c.At(22, 76), shadowBelow = c.At(24, 51), noShadow = c.At(20, 76);
  EXPECT_EQ(std::pair(window.fg + 0, window.bg + 0), std::pair(0, 3));
  EXPECT_EQ(std::pair(shadowRight.fg + 0, shadowRight.bg + 0), std::pair(7, 0));
  EXPECT_EQ(std::pair(shadowBelow.fg + 0, shadowBelow.bg + 0), std::pair(7, 0));
  // This cell lies beside the top row and keeps the green on red set before the drawing.
  EXPECT_EQ(std::pair(noShadow.fg + 0, noShadow.bg + 0), std::pair(2, 4));
}

TEST(Calculator, SignAndDisplayColours) {
  CalculatorFixture f("2+3\r");
  EXPECT_THROW(RunCalculator(f.m), test::ScriptEnded);
  // The result starts with eight blanks from column 57, which puts its digit 5 in column 65.
  const Cell sign = f.m.console.At(22, 53), digit = f.m.console.At(22, 65);
  EXPECT_EQ(std::pair(sign.fg + 0, sign.bg + 0), std::pair(14, 12));
  EXPECT_EQ(std::pair(digit.fg + 0, digit.bg + 0), std::pair(1, 3));
}

}  // namespace
}  // namespace vand
