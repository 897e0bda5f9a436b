#pragma once
// The icon's picture, shared by the tools that draw it (make_icon, make_ico): the closing
// figure's points in a 256 x 256 square, what lies under a point of it, and the picture in
// pixels at any size.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// The picture in n x n pixels, ARGB, each pixel the mean of 4 x 4 samples, so that the
// small sizes keep the line's shape. The line is at least a pixel wide at every size.
inline std::vector<std::uint32_t> SmoothPixels(int n) {
  constexpr int kSamples = 4;
  const double step = kSize / n;
  const double halfWidth = std::max(2.5, 0.5 * step);
  const auto points = IconPoints();
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int black = 0, magenta = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = (x + (sx + 0.5) / kSamples) * step, py = (y + (sy + 0.5) / kSamples) * step;
          if (!InsideSquare(px, py)) continue;
          double nearest = 1e9;
          for (std::size_t i = 1; i < points.size(); ++i)
            nearest = std::min(nearest, DistanceToSegment(px, py, points[i - 1], points[i]));
          ++(nearest <= halfWidth ? magenta : black);
        }
      const int lit = black + magenta;
      if (lit == 0) continue;
      // Magenta FF55FF over black, in the share of the lit samples that the line has.
      const auto channel = [&](int full) { return static_cast<std::uint32_t>((full * magenta + lit / 2) / lit); };
      const std::uint32_t alpha = static_cast<std::uint32_t>((255 * lit + kSamples * kSamples / 2) / (kSamples * kSamples));
      argb[static_cast<std::size_t>(y) * n + x] = alpha << 24 | channel(0xFF) << 16 | channel(0x55) << 8 | channel(0xFF);
    }
  return argb;
}

}  // namespace vand::icon
