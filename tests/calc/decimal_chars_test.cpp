// The conversions of a library without floating-point to_chars/from_chars give the same
// characters and values as this library's own, on the values where they go wrong first
// (powers of two, halfway digits, the ends of the range, the shift between the plain and
// the exponent form) and on values of every bit pattern.

#include "calc/decimal_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace vand {
namespace {

template <typename Real>
std::string Library(Real value, bool scientific) {
  char text[512];
  const auto r = scientific ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific)
                            : std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

template <typename Real>
std::string Fallback(Real value, bool scientific) {
  char text[512];
  const auto r = decimal_fallback::ShortestChars(text, text + sizeof text, value, scientific);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(text, r.ptr);
}

template <typename Real>
void ExpectSameChars(Real value) {
  for (const bool scientific : {false, true})
    ASSERT_EQ(Fallback(value, scientific), Library(value, scientific))
        << std::bit_cast<std::conditional_t<sizeof(Real) == 4, std::uint32_t, std::uint64_t>>(value)
        << (scientific ? " scientific" : " plain");
}

TEST(DecimalChars, FloatsAsTheLibraryWritesThem) {
  using L = std::numeric_limits<float>;
  for (const float v : {0.0f, -0.0f, 0.8f, 300.0f, 334.93567f, -841.06433f, 1.0f, 0.1f, 1e-5f, 1e-4f, 123456792.0f,
                        16777216.0f, 67108864.0f, 1e10f, 3.4028235e38f, L::min(), L::denorm_min(), L::infinity(),
                        -L::infinity(), 8.589973e9f, 9.999999e-7f, 2.0f / 3.0f, 1e23f, 1e-45f})
    ExpectSameChars(v);
  for (int exp = -149; exp <= 127; ++exp) ExpectSameChars(std::ldexp(1.0f, exp));
  std::mt19937 random(31);
  for (int i = 0; i < 200000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isnan(v)) ExpectSameChars(v);
  }
}

TEST(DecimalChars, DoublesAsTheLibraryWritesThem) {
  using L = std::numeric_limits<double>;
  for (const double v : {0.0, 0.1, 0.3, 1e23, 9007199254740993.0, 123456789012345678.0, 1e15 + 1, 1e16, 1e-7,
                         5e-324, L::max(), L::min(), 2.0 / 3.0, -70.25101, 1e100, 1e-100})
    ExpectSameChars(v);
  for (int exp = -1074; exp <= 1023; exp += 7) ExpectSameChars(std::ldexp(1.0, exp));
  std::mt19937_64 random(31);
  for (int i = 0; i < 100000; ++i) {
    const double v = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
    if (!std::isnan(v)) ExpectSameChars(v);
  }
}

TEST(DecimalChars, ReadsAsTheLibraryReads) {
  for (const char* text : {"0", "12.5", ".", "", "-", "-0", "3.", ".75", "007", "1e5", "1e", "1e+", "2E-3x",
                           "123456789012345678901234567890", "1e400", "-1e400", "1e-400", "0e-400", "4.9e-324",
                           "2.4703282292062328e-324", "1e-310", "0.1234567890123456789", "+1", " 1", "abc",
                           "9007199254740993", "17976931348623157e292", "0.000", "5.", "-.5e-1"}) {
    const std::string s = text;
    double mine = -7, theirs = -7;
    const auto a = decimal_fallback::DecimalFromChars(s.data(), s.data() + s.size(), mine);
    const auto b = std::from_chars(s.data(), s.data() + s.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << s << '"';
    EXPECT_EQ(a.ptr - s.data(), b.ptr - s.data()) << '"' << s << '"';
    EXPECT_EQ(std::bit_cast<std::uint64_t>(mine), std::bit_cast<std::uint64_t>(theirs)) << '"' << s << '"';
  }
}

TEST(DecimalChars, RefusesABufferTooShort) {
  char text[4];
  EXPECT_EQ(decimal_fallback::ShortestChars(text, text + sizeof text, 334.93567f, false).ec,
            std::errc::value_too_large);
}

}  // namespace
}  // namespace vand
