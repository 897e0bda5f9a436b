#pragma once
// The goodbye drawing: one open line through these points, in drawing order.
// Point (X, Y) sits at pixel column 2X + 60 and row 150 - 2Y of the 320 x 200 screen.

#include <array>

namespace vand {

inline constexpr int kClosingFigurePoints = 248;

extern const std::array<float, kClosingFigurePoints> kClosingFigureX;
extern const std::array<float, kClosingFigurePoints> kClosingFigureY;

}  // namespace vand
