/*
 * Checks how a number is laid out in a picture of # positions and a point. The value is rounded to
 * the picture's decimals and right-aligned with blanks; when it needs more positions than the
 * picture has, it is written in full after a %, so leading digits are not cut off. One
 * parameterised suite runs tables of doubles through this, and single tests cover floats,
 * integers, a point at either end, and values that are huge, tiny or not finite.
 */
#include "calc/number_picture.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace vand {
namespace {

// The value is held as a double, so even a whole number such as 70 is tested as a double; floats
// and integers have tests of their own below.
struct PictureCase {
  double value;
  const char* picture;
  const char* text;
};

// GoogleTest finds this function by its name and argument type and uses it in failure messages;
// without it the struct would print as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.value << " with \"" << c.picture << "\"";
}

class NumberPictureOfDouble : public testing::TestWithParam<PictureCase> {};

TEST_P(NumberPictureOfDouble, Fills) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(NumberPicture(c.value, c.picture), c.text) << c.value << " with " << c.picture;
}

// Nine positions, the point and six decimals: 16 characters.
constexpr const char* kCalculator = "#########.######";

INSTANTIATE_TEST_SUITE_P(
    ResultsScreen, NumberPictureOfDouble,
    testing::Values(PictureCase{70, "###.#", " 70.0"}, PictureCase{0.5, "###.#", "  0.5"},
                    PictureCase{8, "##", " 8"}, PictureCase{1.5, "#.##", "1.50"},
                    PictureCase{-5.25, "###.#", " -5.3"}, PictureCase{100, "##", "%100"},
                    PictureCase{0, "###.#", "  0.0"}, PictureCase{0, "##", " 0"},
                    PictureCase{300, "###.#", "300.0"}, PictureCase{0.9, "###.#", "  0.9"},
                    PictureCase{24, "##", "24"}, PictureCase{-35.5, "####.#", " -35.5"},
                    PictureCase{1234.5, "###.#", "%1234.5"}));

// Rounding: half away from zero on the decimal the user reads, carries into new digits.
INSTANTIATE_TEST_SUITE_P(
    Rounding, NumberPictureOfDouble,
    testing::Values(PictureCase{-0.04, "###.#", "  0.0"}, PictureCase{-0.0, "###.#", "  0.0"},
                    PictureCase{0.04, "###.#", "  0.0"}, PictureCase{0.05, "###.#", "  0.1"},
                    PictureCase{-0.05, "###.#", " -0.1"}, PictureCase{2.675, "#.##", "2.68"},
                    PictureCase{1.005, "#.##", "1.01"}, PictureCase{9.995, "#.##", "%10.00"},
                    PictureCase{99.95, "##.#", "%100.0"}, PictureCase{99.94, "##.#", "99.9"},
                    PictureCase{2.5, "##", " 3"}, PictureCase{-2.5, "##", "-3"},
                    PictureCase{2.4999, "##", " 2"}, PictureCase{123.456, "###", "123"}));

// The minus takes a position; the "0" before the point only when one is free.
INSTANTIATE_TEST_SUITE_P(
    Negatives, NumberPictureOfDouble,
    testing::Values(PictureCase{-99.9, "###.#", "-99.9"}, PictureCase{-100, "###.#", "%-100.0"},
                    PictureCase{-9, "##", "-9"}, PictureCase{-10, "##", "%-10"},
                    PictureCase{-0.5, "#.##", "-.50"}, PictureCase{-0.5, "##.##", "-0.50"},
                    PictureCase{-0.5, ".##", "%-0.50"}, PictureCase{0.5, ".##", ".50"},
                    PictureCase{-999.96, "####.#", "%-1000.0"}));

// 1e10 / 3 reads 3333333333.3333335 in its shortest form, which rounds to .333334 at six decimals
// and has ten digits before the point, one too many. The minus counts as well: -99999999.5 just
// fits, -999999999 does not.
INSTANTIATE_TEST_SUITE_P(
    Calculator, NumberPictureOfDouble,
    testing::Values(PictureCase{5, kCalculator, "        5.000000"},
                    PictureCase{-5, kCalculator, "       -5.000000"},
                    PictureCase{1e10 / 3, kCalculator, "%3333333333.333334"},
                    PictureCase{7e10, kCalculator, "%70000000000.000000"},
                    PictureCase{999999999.9999994, kCalculator, "999999999.999999"},
                    PictureCase{-99999999.5, kCalculator, "-99999999.500000"},
                    PictureCase{-999999999, kCalculator, "%-999999999.000000"},
                    PictureCase{1e-10, kCalculator, "        0.000000"},
                    PictureCase{0.0000005, kCalculator, "        0.000001"}));

TEST(NumberPicture, FloatUsesItsOwnShortestForm) {
  // As a double, 2.675f is 2.67499995..., which would round down.
  EXPECT_EQ(NumberPicture(2.675f, "#.##"), "2.68");
  EXPECT_EQ(NumberPicture(static_cast<double>(2.675f), "#.##"), "2.67");
  EXPECT_EQ(NumberPicture(40.93567f, "###.#"), " 40.9");
  EXPECT_EQ(NumberPicture(-0.55f, "####.#"), "  -0.6");
}

TEST(NumberPicture, IntegersFillLikeReals) {
  EXPECT_EQ(NumberPicture(1, "##"), " 1");
  // The minus needs a position of its own, so two digits already overflow.
  EXPECT_EQ(NumberPicture(-12, "##"), "%-12");
  EXPECT_EQ(NumberPicture(7, "#.##"), "7.00");
}

TEST(NumberPicture, PointAtEitherEnd) {
  // A point in the picture is printed even with no decimals after it; with no position before it,
  // the 0 is left out.
  EXPECT_EQ(NumberPicture(5.0, "##."), " 5.");
  EXPECT_EQ(NumberPicture(0.25, ".#"), ".3");
}

TEST(NumberPicture, HugeValuesAreWrittenInFull) {
  EXPECT_EQ(NumberPicture(1e300, kCalculator), "%1" + std::string(300, '0') + ".000000");
  // The digits the user would read back, not the double's exact binary expansion.
  EXPECT_EQ(NumberPicture(1e23, "##"), "%1" + std::string(23, '0'));
  // The 17 digits that identify this double, then zeros up to its 309 places.
  EXPECT_EQ(NumberPicture(-std::numeric_limits<double>::max(), "##"),
            "%-17976931348623157" + std::string(292, '0'));
}

TEST(NumberPicture, TinyValuesRoundToZero) {
  EXPECT_EQ(NumberPicture(std::numeric_limits<double>::denorm_min(), kCalculator),
            "        0.000000");
  // A value that rounds to zero loses its minus.
  EXPECT_EQ(NumberPicture(-std::numeric_limits<double>::denorm_min(), "#.##"), "0.00");
}

TEST(NumberPicture, NonFiniteValuesAreMarkedAsNotFitting) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // No padding and no decimals: the name alone follows the %, with the minus kept for negative
  // infinity.
  EXPECT_EQ(NumberPicture(inf, kCalculator), "%INF");
  EXPECT_EQ(NumberPicture(-inf, "###.#"), "%-INF");
  EXPECT_EQ(NumberPicture(std::numeric_limits<double>::quiet_NaN(), "##"), "%NAN");
  EXPECT_EQ(NumberPicture(std::numeric_limits<float>::infinity(), "##"), "%INF");
}

}  // namespace
}  // namespace vand
