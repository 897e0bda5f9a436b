// The value of a typed answer over arbitrary text: always a number (never NaN), the
// same every time, and the same as the C library reads from the characters that make
// up the number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/number_reading.h"
#include "fuzz_check.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A second reading of the same text: blanks, tabs and line feeds dropped wherever they
// stand, the longest prefix of the form [sign] digits [. digits] [mark [sign] digits]
// rewritten in the form strtod knows (D as an exponent mark becomes E) and read by it.
double ReferenceValue(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string whole, fraction, exponent;
  bool point = false, exponentNegative = false;
  while (i < s.size() && IsDigit(s[i])) whole += s[i++];
  if (i < s.size() && s[i] == '.') {
    point = true;
    ++i;
    while (i < s.size() && IsDigit(s[i])) fraction += s[i++];
  }
  const auto isMark = [](char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; };
  if (i < s.size() && (!whole.empty() || point) && isMark(s[i])) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponentNegative = s[i++] == '-';
    while (i < s.size() && IsDigit(s[i])) exponent += s[i++];
  }
  if ((whole + fraction).find_first_not_of('0') == std::string::npos) return negative ? -0.0 : 0.0;
  std::string canonical = negative ? "-" : "";
  canonical += whole.empty() ? "0" : whole;
  canonical += "." + fraction + "e" + (exponentNegative ? "-" : "") + (exponent.empty() ? "0" : exponent);
  return std::strtod(canonical.c_str(), nullptr);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = vand::NumericValue(text);
  FUZZ_CHECK(!std::isnan(value));
  FUZZ_CHECK(SameBits(value, vand::NumericValue(std::string(text))));
  const double reference = ReferenceValue(text);
  if (!SameBits(value, reference)) {
    std::fprintf(stderr, "NumericValue %.17g, strtod %.17g\n", value, reference);
    FUZZ_CHECK(SameBits(value, reference));
  }
  return 0;
}
