#pragma once
// The failures the program can explain: for each error number an English line and a
// Russian line, each with the column where it stands inside the alert box.

#include <cstdint>
#include <span>
#include <string_view>

namespace vand {

struct ErrorExplanation {
  std::int16_t errorNumber;
  std::string_view english;  // CP866, written on row 12
  int englishColumn;
  std::string_view russian;  // CP866, written on row 13
  int russianColumn;
};

inline constexpr int kExplanationCount = 39;
inline constexpr int kEnglishRow = 12;
inline constexpr int kRussianRow = 13;

// Every row, in the order in which the numbers are tried.
std::span<const ErrorExplanation> ExplanationTable();

// The row of the error number, or nullptr when the failure has no explanation.
const ErrorExplanation* FindExplanation(std::int16_t errorNumber);

}  // namespace vand
