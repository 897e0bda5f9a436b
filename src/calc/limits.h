#pragma once
// The limits of the numbers a consultation takes, one home for the prompts and --dose.

#include <optional>
#include <string_view>

#include "calc/norms_table.h"

namespace vand {

// The range an answer must fall in; a whole-number answer counts without its fraction.
struct NumberLimits {
  float low;
  bool lowIncluded;
  float high;  // always included
  bool wholeNumber;
};

inline constexpr int kFirstAgeGroup = 1;  // the last is kAgeGroupCount
inline constexpr NumberLimits kBodyMassLimits{.low = 0.8f, .lowIncluded = false, .high = 300.0f, .wholeNumber = false};
inline constexpr NumberLimits kHoursLimits{.low = 1.0f, .lowIncluded = true, .high = 24.0f, .wholeNumber = true};
inline constexpr NumberLimits kConcentrationLimits{.low = 0.0f, .lowIncluded = true, .high = 250.0f,
                                                   .wholeNumber = false};

// The value a typed answer stands for when it lies within the limits (read as a prompt
// reads it, AnswerNumericValue), or nullopt: beyond them, or beyond single precision.
std::optional<float> AnswerWithin(const NumberLimits& limits, std::string_view answer);

}  // namespace vand
