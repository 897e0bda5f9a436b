// The program's own floor and rounding, bit for bit as the C standard has them: the
// closing figure's points, the whole hours and the age group depend on them. The rounding
// is checked against the sum with one half in long double, where it is exact: llround
// itself is wrong just below one half in some C libraries (MinGW's gives 1 for
// 0.49999999999999994).

#include "calc/whole_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vand {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Halves away from zero.
long long Rounded(double x) {
  return static_cast<long long>(std::copysign(std::floor(std::fabs(static_cast<long double>(x)) + 0.5L), x));
}

TEST(WholeNumbers, AsTheCStandardHasThem) {
  const double values[] = {0.0,   -0.0,  0.3,     -0.3,   0.5,   -0.5,   1.0,        -1.0,     1.5,   -1.5,
                           2.5,   -2.5,  2.4999999999999996, -2.4999999999999996,
                           0.49999999999999994, -0.49999999999999994, 12.7,   -12.7,  59.5,  -13.25,
                           0x1p52 - 0.5, -(0x1p52 - 0.5), 0x1p52, 0x1p52 + 1, 0x1p62, -0x1p62,
                           std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                           kInf,  -kInf, std::nan("")};
  for (const double x : values) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(FloorOf(x)), std::bit_cast<std::uint64_t>(std::floor(x))) << x;
    if (std::isfinite(x)) {
      EXPECT_EQ(RoundedWhole(x), Rounded(x)) << x;
    }
  }
  const float floats[] = {0.0f, -0.0f, 0.3f, -0.3f, 0.99999994f, -0.99999994f, 7.5f, -7.5f, 23.999998f,
                          0x1p23f - 0.5f, -(0x1p23f - 0.5f), 0x1p23f, 0x1p30f, -0x1p30f,
                          std::numeric_limits<float>::infinity(), std::nanf("")};
  for (const float x : floats)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FloorOf(x)), std::bit_cast<std::uint32_t>(std::floor(x))) << x;
}

// Every quarter and near-half over the range the figure and the hours use.
TEST(WholeNumbers, AcrossTheRangeInUse) {
  for (int q = -4000; q <= 4000; ++q) {
    for (const double x : {q / 4.0, std::nextafter(q / 4.0, kInf), std::nextafter(q / 4.0, -kInf)}) {
      ASSERT_EQ(FloorOf(x), std::floor(x)) << x;
      ASSERT_EQ(RoundedWhole(x), Rounded(x)) << x;
      const auto f = static_cast<float>(x);
      ASSERT_EQ(FloorOf(f), std::floor(f)) << f;
    }
  }
}

}  // namespace
}  // namespace vand
