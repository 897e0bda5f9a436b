#include "core/closing_figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "support/fixtures.h"

namespace vand {
namespace {

TEST(ClosingFigure, EveryPointLiesInsideTheDrawingBox) {
  for (int i = 0; i < kClosingFigurePoints; ++i) {
    // Written as >= / <= so that a NaN fails too.
    EXPECT_TRUE(kClosingFigureX[i] >= 7.5f && kClosingFigureX[i] <= 86.0f) << "X(" << i + 1 << ") = " << kClosingFigureX[i];
    EXPECT_TRUE(kClosingFigureY[i] >= 10.0f && kClosingFigureY[i] <= 31.25f) << "Y(" << i + 1 << ") = " << kClosingFigureY[i];
  }
}

TEST(ClosingFigure, EveryValueIsAMultipleOfFiveHundredths) {
  const auto onGrid = [](float v) {
    const double twentieths = static_cast<double>(v) * 20.0;
    return std::fabs(twentieths - std::round(twentieths)) < 1e-3;
  };
  for (int i = 0; i < kClosingFigurePoints; ++i) {
    EXPECT_TRUE(onGrid(kClosingFigureX[i])) << "X(" << i + 1 << ") = " << kClosingFigureX[i];
    EXPECT_TRUE(onGrid(kClosingFigureY[i])) << "Y(" << i + 1 << ") = " << kClosingFigureY[i];
  }
}

// A point that repeats the one before draws a segment of no length: a lone dot where the
// line should go on.
TEST(ClosingFigure, EverySegmentHasLength) {
  for (int i = 1; i < kClosingFigurePoints; ++i) {
    EXPECT_FALSE(kClosingFigureX[i] == kClosingFigureX[i - 1] && kClosingFigureY[i] == kClosingFigureY[i - 1])
        << "segment " << i + 1 << " ends where it starts, at (" << kClosingFigureX[i] << ", " << kClosingFigureY[i] << ")";
  }
}

// The figure reaches every edge of its box: pixel columns 75 and 232, rows 87.5 and 130.
TEST(ClosingFigure, TheLineSpansTheWholeBox) {
  const auto [minX, maxX] = std::minmax_element(kClosingFigureX.begin(), kClosingFigureX.end());
  const auto [minY, maxY] = std::minmax_element(kClosingFigureY.begin(), kClosingFigureY.end());
  EXPECT_EQ(*minX, 7.5f);
  EXPECT_EQ(*maxX, 86.0f);
  EXPECT_EQ(*minY, 10.0f);
  EXPECT_EQ(*maxY, 31.25f);
}

TEST(ClosingFigure, CommittedPointsAreTheOnesTheScriptGenerates) {
  const auto read = [](const std::string& path) { return test::ExistingFileBytes(path); };
  const std::string generated = std::string(VAND_BUILD_DIR) + "/closing_figure.cpp";
  EXPECT_TRUE(read(generated) == read(std::string(VAND_SOURCE_DIR) + "/src/core/closing_figure.cpp"))
      << "src/core/closing_figure.cpp differs from what tools/closing_figure.py generates; run the script";
}

}  // namespace
}  // namespace vand
