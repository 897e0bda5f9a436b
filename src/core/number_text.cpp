/*
 * Reads a decimal number one character at a time and turns it into a double. Feed collects the
 * significant digits in digits_ and the power of ten in scale_ and exponent_ until a character
 * does not fit; Value joins them, and NumericValue runs both over a text. For -1.25E2 the digits
 * are 125, the scale -2 and the exponent 2, so Value converts 125e0 and gives -125.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vand {

namespace {
constexpr std::size_t kMaxDigits = 800;  // beyond these a digit cannot change a double
constexpr long long kMaxExponent = 100000;
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool NumberScanner::Feed(char c) {
  if (stage_ == Stage::Done) return false;
  // Blanks are skipped even inside a number, so 1 000 is read as 1000.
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
        // Leading zeros are not stored. Past kMaxDigits an integer digit only raises the scale,
        // which keeps the magnitude right.
        if (!digits_.empty() || c != '0') {
          if (digits_.size() < kMaxDigits) digits_ += c;
          else ++scale_;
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
        // The limit is tested before the digit is added, so exponent_ stays at or below 999999
        // however many digits follow.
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
  const long long power = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
  const std::string text = digits_ + "e" + std::to_string(power);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the magnitude decides which.
    const long long magnitude = power + static_cast<long long>(digits_.size());
    // 1e400 has magnitude 400 + 1 = 401 and becomes infinity; 1e-400 has -399 and becomes 0.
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

}  // namespace vand
