/*
 * Checks how typed text becomes a number. NumericValue reads the number at the start of the text,
 * skipping blanks even between digits, and gives 0 when there is none; AnswerNumericValue also
 * accepts a decimal comma.
 */
#include "calc/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vand {
namespace {

TEST(NumberText, ValuesOfAnswers) {
  struct Case {
    const char* text;
    double value;
  };
  // A comma ends the number here, D works like E, and an exponent letter without digits is
  // ignored: "2D1" is 20, "1e" is 1.
  const Case cases[] = {
      {"", 0},        {"70", 70},       {"70 kg", 70},    {"7 0", 70},       {"12,5", 12},   {"0.81", 0.81},
      {"  -3", -3},   {"+4.5", 4.5},    {".5", 0.5},      {"5.", 5},         {"1e2", 100},   {"1.5E-1", 0.15},
      {"2D1", 20},    {"1e", 1},        {"abc", 0},       {"- 1 . 5", -1.5}, {"\t24.9", 24.9}, {"1.2.3", 1.2},
      {"007", 7},     {"0.000", 0},     {"3-4", 3},       {"e5", 0},         {"+", 0},       {".", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, AnswersTakeACommaBetweenDigitsAsTheDecimalSeparator) {
  struct Case {
    const char* text;
    double value;
  };
  // The comma must touch a digit on both sides, so "12, 5" stays 12; a second separator ends the
  // number.
  const Case cases[] = {
      {"12,5", 12.5}, {"2,5 кг", 2.5}, {"3,1", 3.1},  {"0,81", 0.81}, {"1 2,5", 12.5}, {"-0,5", -0.5},
      {"12, 5", 12},  {"12 ,5", 12},   {",5", 0},     {"5,", 5},       {"1,5,5", 1.5},  {"1.5,5", 1.5},
      {"70", 70},     {"", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(AnswerNumericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, NumbersBeyondTheRange) {
  EXPECT_TRUE(std::isinf(NumericValue("1e999")));
  EXPECT_TRUE(std::isinf(NumericValue(std::string(400, '9'))));
  EXPECT_EQ(NumericValue("1e-999"), 0.0);
  // This is 1e-2001 times 1e2001: the places after the point and the exponent must be combined
  // before the range is judged, or the result would be 0.
  EXPECT_DOUBLE_EQ(NumericValue("0." + std::string(2000, '0') + "1e2001"), 1.0);
  EXPECT_DOUBLE_EQ(NumericValue("1e40"), 1e40);
  // Digits past the ones kept still decide the rounding: just above the halfway point
  // between 1 and the next double.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  EXPECT_EQ(NumericValue(halfway + std::string(800, '0') + "1"), 1.0000000000000002);
  // An exact tie goes to the even neighbour, 1.0.
  EXPECT_EQ(NumericValue(halfway), 1.0);
}

}  // namespace
}  // namespace vand
