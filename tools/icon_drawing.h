#pragma once
// The icon's picture, shared by the tools that draw it (make_icon, make_ico): the closing
// figure's points in a 256 x 256 square, and what lies under a point of it.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/closing_figure.h"

namespace vand::icon {

// The figure on the 320 x 200 screen: column 2X + 60, row 150 - 2Y, so it spans
// columns 75 to 232 and rows 87.5 to 130. The icon shows that stretch of the black
// screen, square, with the figure centred and a margin around it.
constexpr double kSize = 256.0;
constexpr double kMargin = 20.0;
constexpr double kLeft = 75.0, kRight = 232.0, kTop = 87.5, kBottom = 130.0;

// The figure's points in the 256 x 256 picture.
inline std::vector<std::pair<double, double>> IconPoints() {
  const double scale = (kSize - 2 * kMargin) / (kRight - kLeft);
  const double offsetY = (kSize - (kBottom - kTop) * scale) / 2;
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < vand::kClosingFigurePoints; ++i) {
    const double column = 2.0 * vand::kClosingFigureX[i] + 60.0;
    const double row = 150.0 - 2.0 * vand::kClosingFigureY[i];
    points.emplace_back(kMargin + (column - kLeft) * scale, offsetY + (row - kTop) * scale);
  }
  return points;
}

inline double DistanceToSegment(double px, double py, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp(((px - a.first) * dx + (py - a.second) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(px - (a.first + t * dx), py - (a.second + t * dy));
}

// Inside the rounded black square of the picture (8 to 248, corners of radius 28)?
inline bool InsideSquare(double px, double py) {
  const double cx = std::clamp(px, 36.0, 220.0), cy = std::clamp(py, 36.0, 220.0);
  return px >= 8 && px <= 248 && py >= 8 && py <= 248 && std::hypot(px - cx, py - cy) <= 28;
}

}  // namespace vand::icon
