#include "calc/limits.h"

#include <cmath>
#include <limits>

#include "calc/number_reading.h"
#include "calc/whole_numbers.h"

namespace vand {

std::optional<float> AnswerWithin(const NumberLimits& limits, std::string_view answer) {
  const double read = AnswerNumericValue(answer);
  if (!(std::fabs(read) <= std::numeric_limits<float>::max())) return std::nullopt;
  const float v = limits.wholeNumber ? FloorOf(static_cast<float>(read)) : static_cast<float>(read);
  if (!((limits.lowIncluded ? v >= limits.low : v > limits.low) && v <= limits.high)) return std::nullopt;
  return v;
}

}  // namespace vand
