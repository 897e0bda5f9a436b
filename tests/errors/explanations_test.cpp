/*
 * Checks the explanation table as data: its numbers and their order, the room each text takes in
 * the alert box, and the null result of a lookup that finds no row.
 */
#include "errors/explanations.h"

#include <gtest/gtest.h>

#include <vector>

namespace vand {
namespace {

TEST(Explanations, HoldTheThirtyNineNumbersInTheOrderTheyAreTried) {
  // Compared as a whole, so a missing, repeated or moved row fails.
  const std::vector<int> expected = {5,  6,  7,  9,  11, 13, 14, 17, 24, 25, 27, 37, 51, 52, 53, 54, 57, 58, 59, 61,
                                     62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 75, 76, 81, 82, 83, 84, 85, 88, 242};
  std::vector<int> numbers;
  for (const ErrorExplanation& row : ExplanationTable()) numbers.push_back(row.errorNumber);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(ExplanationTable().size(), static_cast<std::size_t>(kExplanationCount));
}

TEST(Explanations, EveryLineLiesInsideTheAlertBox) {
  for (const ErrorExplanation& row : ExplanationTable()) {
    for (auto [text, column] : {std::pair{row.english, row.englishColumn}, {row.russian, row.russianColumn}}) {
      EXPECT_FALSE(text.empty()) << "error " << row.errorNumber;
      EXPECT_GE(column, 21) << "error " << row.errorNumber;
      // The last column a text takes: 40 characters from column 21 end exactly at 60.
      EXPECT_LE(column + static_cast<int>(text.size()) - 1, 60) << "error " << row.errorNumber;
    }
  }
}

TEST(Explanations, NumbersOutsideTheTableHaveNone) {
  // 8 and 55 fall in gaps between listed numbers, 243 lies just past the last, and -5 would find
  // row 5 if its sign were dropped.
  for (int number : {0, 1, 2, 8, 55, 243, -5, 1040}) EXPECT_EQ(FindExplanation(static_cast<std::int16_t>(number)), nullptr) << number;
}

}  // namespace
}  // namespace vand
