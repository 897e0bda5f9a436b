#pragma once
// The whole part of a number and its rounding, bit for bit as floor, floorf and llround
// of the C standard. They are the program's own so that the C maths library is not
// loaded for them: as a shared library it keeps about 300 KB resident, and its own floor
// cannot be linked into the program.

#include <cmath>
#include <cstdint>

namespace vand {

// The greatest whole number not above x, as floor(x): -0.0 stays -0.0, and NaN, the
// infinities and numbers too large to have a fraction are returned as they are.
constexpr double FloorOf(double x) {
  if (!(x > -0x1p52 && x < 0x1p52)) return x;
  double whole = static_cast<double>(static_cast<std::int64_t>(x));  // towards zero, exactly
  if (whole > x) whole -= 1.0;
  return whole == 0.0 ? std::copysign(0.0, x) : whole;
}

constexpr float FloorOf(float x) {
  if (!(x > -0x1p23f && x < 0x1p23f)) return x;
  float whole = static_cast<float>(static_cast<std::int32_t>(x));
  if (whole > x) whole -= 1.0f;
  return whole == 0.0f ? std::copysign(0.0f, x) : whole;
}

// x rounded to the nearest whole number, halves away from zero, as llround(x) (and right
// where some C libraries are not: 0.49999999999999994 gives 0). x must lie within the
// range of the result, as for llround.
constexpr std::int64_t RoundedWhole(double x) {
  const auto whole = static_cast<std::int64_t>(x);  // towards zero
  // Exact: x and its whole part are within a factor of two of each other, or x is whole.
  const double fraction = x - static_cast<double>(whole);
  return fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
}

}  // namespace vand
