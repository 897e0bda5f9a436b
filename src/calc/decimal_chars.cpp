#include "calc/decimal_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace vand {

namespace decimal_fallback {

namespace {

// A decimal d.ddd × 10^exponent, its digits without the point.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The value's decimal of precision + 1 digits, correctly rounded by printf.
Decimal Rounded(double value, int precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", precision, value);
  Decimal d;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  d.exponent = std::atoi(p + 1);
  return d;
}

std::string Scientific(const Decimal& d) { return d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1); }

bool ReadsBackAs(const Decimal& d, double value) { return std::strtod(Scientific(d).c_str(), nullptr) == value; }
bool ReadsBackAs(const Decimal& d, float value) { return std::strtof(Scientific(d).c_str(), nullptr) == value; }

// The decimals of the same length on either side.
Decimal Next(Decimal d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  } else {
    ++d.digits[i - 1];
  }
  return d;
}

Decimal Previous(Decimal d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '0') d.digits[--i] = '9';
  --d.digits[i - 1];
  if (d.digits.front() == '0') {
    d.digits.assign(d.digits.size(), '9');
    --d.exponent;
  }
  return d;
}

// The fewest digits that read back as the value (finite, above zero); of those, the ones
// nearest to it. Where the nearest decimal of a length misses, the one across the value
// may still read back (the gap below a power of two is half the gap above).
template <typename Real>
Decimal Shortest(Real value, int maxDigits) {
  for (int precision = 0; precision < maxDigits - 1; ++precision) {
    const Decimal nearest = Rounded(value, precision);
    for (const Decimal& d : {nearest, Next(nearest), Previous(nearest)})
      if (ReadsBackAs(d, value)) {
        Decimal shortest = d;
        while (shortest.digits.size() > 1 && shortest.digits.back() == '0') shortest.digits.pop_back();
        return shortest;
      }
  }
  Decimal d = Rounded(value, maxDigits - 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

std::string ExponentForm(const Decimal& d) {
  std::string text(1, d.digits.front());
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  const int e = d.exponent < 0 ? -d.exponent : d.exponent;
  text += d.exponent < 0 ? "e-" : "e+";
  if (e < 10) text += '0';
  return text + std::to_string(e);
}

template <typename Real>
std::to_chars_result Convert(char* first, char* last, Real value, bool scientific, int maxDigits) {
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, text + "nan");
  if (std::isinf(value)) return Put(first, last, text + "inf");
  if (value == 0) return Put(first, last, text + (scientific ? "0e+00" : "0"));
  const Real magnitude = std::fabs(value);
  const Decimal d = Shortest(magnitude, maxDigits);
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (!scientific) {
    const int plainLength = e >= n - 1 ? e + 1 : e >= 0 ? n + 1 : n + 1 - e;
    const int exponentLength = n + (n > 1 ? 1 : 0) + 2 + (e >= 100 || e <= -100 ? 3 : 2);
    scientific = plainLength > exponentLength;
    if (!scientific) {
      if (e >= n - 1) {
        // A whole number is written with all its digits, as printf writes it.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        return Put(first, last, text + whole);
      }
      if (e >= 0) return Put(first, last, text + d.digits.substr(0, e + 1) + "." + d.digits.substr(e + 1));
      return Put(first, last, text + "0." + std::string(-e - 1, '0') + d.digits);
    }
  }
  return Put(first, last, text + ExponentForm(d));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::to_chars_result ShortestChars(char* first, char* last, double value, bool scientific) {
  return Convert(first, last, value, scientific, 17);
}

std::to_chars_result ShortestChars(char* first, char* last, float value, bool scientific) {
  return Convert(first, last, value, scientific, 9);
}

std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  bool anyDigit = false, nonZero = false;
  const auto digits = [&] {
    for (; p != last && IsDigit(*p); ++p) {
      anyDigit = true;
      nonZero = nonZero || *p != '0';
    }
  };
  if (p != last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
    const std::string text(first, static_cast<std::size_t>(last - first < 64 ? last - first : 64));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    value = v;
    return {first + (end - text.c_str()), std::errc{}};
  }
  digits();
  if (p != last && *p == '.') {
    ++p;
    digits();
  }
  if (!anyDigit) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  const std::string text(first, p);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(v) || (v == 0 && nonZero))) return {p, std::errc::result_out_of_range};
  value = v;
  return {p, std::errc{}};
}

}  // namespace decimal_fallback

// The library's own conversions where it has them.
#if defined(__cpp_lib_to_chars)
std::to_chars_result ShortestChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result ShortestChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result ShortestScientific(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::to_chars_result ShortestScientific(char* first, char* last, float value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result ShortestChars(char* first, char* last, double value) {
  return decimal_fallback::ShortestChars(first, last, value, false);
}
std::to_chars_result ShortestChars(char* first, char* last, float value) {
  return decimal_fallback::ShortestChars(first, last, value, false);
}
std::to_chars_result ShortestScientific(char* first, char* last, double value) {
  return decimal_fallback::ShortestChars(first, last, value, true);
}
std::to_chars_result ShortestScientific(char* first, char* last, float value) {
  return decimal_fallback::ShortestChars(first, last, value, true);
}
std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value) {
  return decimal_fallback::DecimalFromChars(first, last, value);
}
#endif

}  // namespace vand
