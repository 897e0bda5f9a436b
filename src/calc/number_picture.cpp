#include "calc/number_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include "calc/decimal_chars.h"

namespace vand {

namespace {

// Fills a picture from the plain decimal text of a finite value ("-12.345", "0.5", "7").
std::string FillPicture(std::string_view decimal, std::string_view picture) {
  // Only the position of the point and the number of characters around it matter; the other
  // characters are not looked at.
  const std::size_t point = picture.find('.');
  const bool hasPoint = point != std::string_view::npos;
  const std::size_t integerPositions = hasPoint ? point : picture.size();
  const std::size_t decimalPlaces = hasPoint ? picture.size() - point - 1 : 0;

  bool negative = !decimal.empty() && decimal.front() == '-';
  if (negative) decimal.remove_prefix(1);
  const std::size_t valuePoint = decimal.find('.');
  std::string integerDigits(decimal.substr(0, valuePoint));
  std::string decimals(valuePoint == std::string_view::npos ? std::string_view{}
                                                            : decimal.substr(valuePoint + 1));

  // Round the magnitude half up, which is half away from zero for the signed value.
  if (decimals.size() > decimalPlaces) {
    // The first dropped digit alone decides. As the text is the shortest decimal, 2.675 gives 2.68
    // although the double lies slightly below it.
    const bool up = decimals[decimalPlaces] >= '5';
    decimals.resize(decimalPlaces);
    if (up) {
      // The carry runs over both parts as one string. For 9.96 with one decimal, "99" becomes
      // "00", a 1 goes in front, and "100" splits into "10" and "0".
      std::string digits = integerDigits + decimals;
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i > 0) {
        ++digits[i - 1];
      } else {
        digits.insert(digits.begin(), '1');
      }
      integerDigits = digits.substr(0, digits.size() - decimalPlaces);
      decimals = digits.substr(digits.size() - decimalPlaces);
    }
  }
  decimals.resize(decimalPlaces, '0');

  const std::size_t firstSignificant = integerDigits.find_first_not_of('0');
  // For all zeros the search returns npos, which min cuts to the length, leaving the whole part
  // empty.
  integerDigits.erase(0, std::min(firstSignificant, integerDigits.size()));
  const bool zero = integerDigits.empty() && decimals.find_first_not_of('0') == std::string::npos;
  // A value that rounds to zero loses its sign: -0.04 in "##.#" gives " 0.0".
  if (zero) negative = false;

  const std::string pointAndDecimals = hasPoint ? "." + decimals : std::string{};
  const std::size_t needed = integerDigits.size() + (negative ? 1 : 0);
  // A number too wide is written in full behind a percent sign, wider than the picture: 123.4 in
  // "##.#" gives "%123.4".
  if (needed > integerPositions) {
    return "%" + std::string(negative ? "-" : "") +
           (integerDigits.empty() ? std::string("0") : integerDigits) + pointAndDecimals;
  }
  // The leading zero appears only if a position is free: 0.5 in "#.#" gives "0.5", but -0.5 gives
  // "-.5".
  if (integerDigits.empty() && needed < integerPositions) integerDigits = "0";
  const std::size_t used = integerDigits.size() + (negative ? 1 : 0);
  return std::string(integerPositions - used, ' ') + (negative ? "-" : "") + integerDigits +
         pointAndDecimals;
}

std::string NonFinite(bool nan, bool negative) {
  if (nan) return "%NAN";
  return negative ? "%-INF" : "%INF";
}

// The shortest decimal that reads back as the value, written out without an exponent:
// 1e23 becomes "100000000000000000000000", not the double's exact 99999999999999991611392.
template <typename Real>
std::string PlainShortestDecimal(Real value) {
  char text[64];
  const auto [end, ec] = ShortestScientific(text, text + sizeof text, value);
  (void)ec;  // the longest scientific form of a double has 24 characters
  const std::string_view form(text, static_cast<std::size_t>(end - text));
  const std::size_t e = form.find('e');
  std::string_view mantissa = form.substr(0, e);
  int exponent = 0;
  std::from_chars(form.data() + e + 1 + (form[e + 1] == '+' ? 1 : 0), form.data() + form.size(),
                  exponent);

  std::string plain;
  if (!mantissa.empty() && mantissa.front() == '-') {
    plain = "-";
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  // The point stands after the first mantissa digit, shifted by the exponent.
  const long long integerCount = 1LL + exponent;
  if (integerCount <= 0) {
    plain += "0." + std::string(static_cast<std::size_t>(-integerCount), '0') + digits;
  } else if (static_cast<std::size_t>(integerCount) >= digits.size()) {
    plain += digits + std::string(static_cast<std::size_t>(integerCount) - digits.size(), '0');
  } else {
    const auto split = static_cast<std::size_t>(integerCount);
    plain += digits.substr(0, split) + "." + digits.substr(split);
  }
  return plain;
}

template <typename Real>
std::string PictureOfReal(Real value, std::string_view picture) {
  if (!std::isfinite(value)) return NonFinite(std::isnan(value), std::signbit(value));
  return FillPicture(PlainShortestDecimal(value), picture);
}

}  // namespace

std::string NumberPicture(double value, std::string_view picture) {
  return PictureOfReal(value, picture);
}

std::string NumberPicture(float value, std::string_view picture) {
  return PictureOfReal(value, picture);
}

std::string NumberPicture(int value, std::string_view picture) {
  char text[16];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;  // every int fits
  return FillPicture(std::string_view(text, static_cast<std::size_t>(end - text)), picture);
}

}  // namespace vand
