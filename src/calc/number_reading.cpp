#include "calc/number_reading.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

#include "calc/decimal_chars.h"

namespace vand {

namespace {

// A number read one character at a time.
class NumberScanner {
 public:
  // Takes the next character; false once the number has ended (the rest is ignored).
  bool Feed(char c);
  double Value() const;  // may be infinite when the digits exceed the range of double

 private:
  enum class Stage { Start, Sign, Integer, Fraction, ExponentMark, ExponentSign, Exponent, Done };
  Stage stage_ = Stage::Start;
  bool negative_ = false;
  bool exponentNegative_ = false;
  std::string digits_;  // significant digits, without leading zeros
  bool inexact_ = false;  // a digit that did not fit into digits_ was not 0
  long long scale_ = 0;  // power of ten that the digits stand for
  long long exponent_ = 0;
};

// Every double, and every point halfway between two of them, is written in fewer
// significant digits than these; the digits after them decide the rounding only by
// whether any of them is not 0, and are kept only as that one fact.
constexpr std::size_t kMaxDigits = 800;
// Far beyond any power of ten that the digits of a text can make up for (a text would
// need that many digits), so a larger exponent changes nothing: the value is 0 or infinite.
constexpr long long kMaxExponent = 1'000'000'000'000'000;
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool NumberScanner::Feed(char c) {
  if (stage_ == Stage::Done) return false;
  if (c == ' ' || c == '\t' || c == '\n') return true;
  switch (stage_) {
    case Stage::Start:
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        stage_ = Stage::Sign;
        return true;
      }
      [[fallthrough]];
    case Stage::Sign:
    case Stage::Integer:
      if (IsDigit(c)) {
        stage_ = Stage::Integer;
        if (!digits_.empty() || c != '0') {
          if (digits_.size() < kMaxDigits) {
            digits_ += c;
          } else {
            ++scale_;
            inexact_ = inexact_ || c != '0';
          }
        }
        return true;
      }
      if (c == '.') {
        stage_ = Stage::Fraction;
        return true;
      }
      if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && stage_ == Stage::Integer) {
        stage_ = Stage::ExponentMark;
        return true;
      }
      break;
    case Stage::Fraction:
      if (IsDigit(c)) {
        if (digits_.empty() && c == '0') {
          --scale_;
        } else if (digits_.size() < kMaxDigits) {
          digits_ += c;
          --scale_;
        } else {
          inexact_ = inexact_ || c != '0';
        }
        return true;
      }
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        stage_ = Stage::ExponentMark;
        return true;
      }
      break;
    case Stage::ExponentMark:
      if (c == '+' || c == '-') {
        exponentNegative_ = c == '-';
        stage_ = Stage::ExponentSign;
        return true;
      }
      [[fallthrough]];
    case Stage::ExponentSign:
    case Stage::Exponent:
      if (IsDigit(c)) {
        stage_ = Stage::Exponent;
        if (exponent_ < kMaxExponent) exponent_ = exponent_ * 10 + (c - '0');
        return true;
      }
      break;
    case Stage::Done:
      break;
  }
  stage_ = Stage::Done;
  return false;
}

double NumberScanner::Value() const {
  if (digits_.empty()) return negative_ ? -0.0 : 0.0;
  long long power = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
  std::string text = digits_;
  if (inexact_) {
    // A 1 after the kept digits stands for the dropped ones: like them it lies strictly
    // between the kept digits and the next number of that length, where no double and no
    // point halfway between two doubles lies, so both round alike.
    text += '1';
    --power;
  }
  const std::size_t digitCount = text.size();
  text += "e" + std::to_string(power);
  double v = 0;
  const auto [ptr, ec] = DecimalFromChars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the magnitude decides which.
    const long long magnitude = power + static_cast<long long>(digitCount);
    v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative_ ? -v : v;
}

double NumericValue(std::string_view text) {
  NumberScanner scanner;
  for (char c : text)
    if (!scanner.Feed(c)) break;
  return scanner.Value();
}

namespace {

// An answer's number and the characters it took.
struct ScannedAnswer {
  NumberScanner number;
  std::size_t length = 0;
  bool hasDigit = false;
};

ScannedAnswer ScanAnswer(std::string_view text) {
  std::string read(text);
  for (std::size_t i = 1; i + 1 < read.size(); ++i)
    if (read[i] == ',' && IsDigit(read[i - 1]) && IsDigit(read[i + 1])) read[i] = '.';
  ScannedAnswer scanned;
  for (const char c : read) {
    if (!scanned.number.Feed(c)) break;
    ++scanned.length;
    scanned.hasDigit = scanned.hasDigit || IsDigit(c);
  }
  return scanned;
}

}  // namespace

double AnswerNumericValue(std::string_view text) { return ScanAnswer(text).number.Value(); }

bool WholeAnswerIsNumber(std::string_view text) {
  const ScannedAnswer scanned = ScanAnswer(text);
  return scanned.hasDigit && scanned.length == text.size();
}

int NormsItemReader::Peek() {
  if (peeked_ == -2) peeked_ = next_();
  return peeked_;
}

int NormsItemReader::Take() {
  const int c = Peek();
  peeked_ = -2;
  return c;
}

std::optional<double> NormsItemReader::NextItem() {
  while (Peek() == ' ') Take();
  if (Peek() < 0) return std::nullopt;
  NumberScanner number;
  bool inNumber = true;
  for (;;) {
    const int c = Peek();
    if (c < 0) break;
    if (c == ',') {
      Take();
      break;
    }
    if (c == '\r') {
      Take();
      if (Peek() == '\n') Take();
      break;
    }
    if (c == ' ') {
      // The blanks, and a comma or line end after them, are one separator.
      while (Peek() == ' ') Take();
      if (Peek() == ',') {
        Take();
      } else if (Peek() == '\r') {
        Take();
        if (Peek() == '\n') Take();
      }
      break;
    }
    Take();
    if (inNumber) inNumber = number.Feed(static_cast<char>(c));
  }
  return number.Value();
}

}  // namespace vand
