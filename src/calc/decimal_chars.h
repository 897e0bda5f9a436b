#pragma once
// Numbers to decimal text and back, as std::to_chars and std::from_chars give them. A C++
// library without their floating-point forms (the browser's) gets the same characters from
// the conversions below, built on printf's correctly rounded digits and strtod; every other
// library uses its own. The fallback is compiled everywhere, so that it is held to the
// library's answers where both exist.

#include <charconv>

namespace vand {

// The shortest characters that read back as the value: std::to_chars(first, last, value),
// the shorter of the plain and the exponent form, the plain one on a tie.
std::to_chars_result ShortestChars(char* first, char* last, double value);
std::to_chars_result ShortestChars(char* first, char* last, float value);
// The same digits always with an exponent: std::to_chars(..., std::chars_format::scientific).
std::to_chars_result ShortestScientific(char* first, char* last, double value);
std::to_chars_result ShortestScientific(char* first, char* last, float value);
// std::from_chars(first, last, value) in its general format: a decimal with an optional
// sign and exponent; result_out_of_range, the value untouched, where it overflows or
// underflows to zero.
std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value);

namespace decimal_fallback {
std::to_chars_result ShortestChars(char* first, char* last, double value, bool scientific);
std::to_chars_result ShortestChars(char* first, char* last, float value, bool scientific);
std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value);
}  // namespace decimal_fallback

}  // namespace vand
