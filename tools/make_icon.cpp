// make_icon: draws the program's icon, an SVG of the closing figure, from the very
// points the program draws at its end (src/core/closing_figure.cpp), so that the icon
// and the drawing cannot disagree.
//
//   make_icon OUTPUT.svg

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "core/closing_figure.h"

namespace {

// The figure on the 320 x 200 screen: column 2X + 60, row 150 - 2Y, so it spans
// columns 75 to 232 and rows 87.5 to 130. The icon shows that stretch of the black
// screen, square, with the figure centred and a margin around it.
constexpr double kSize = 256.0;
constexpr double kMargin = 20.0;
constexpr double kLeft = 75.0, kRight = 232.0, kTop = 87.5, kBottom = 130.0;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon OUTPUT.svg\n";
    return 2;
  }
  const double scale = (kSize - 2 * kMargin) / (kRight - kLeft);
  const double offsetY = (kSize - (kBottom - kTop) * scale) / 2;
  std::string points;
  for (int i = 0; i < vand::kClosingFigurePoints; ++i) {
    const double column = 2.0 * vand::kClosingFigureX[i] + 60.0;
    const double row = 150.0 - 2.0 * vand::kClosingFigureY[i];
    if (i > 0) points += (i % 8 == 0) ? "\n    " : " ";
    points += Number(kMargin + (column - kLeft) * scale) + "," + Number(offsetY + (row - kTop) * scale);
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
         "  <title>vandorisema</title>\n"
         "  <rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"28\" fill=\"#000000\"/>\n"
         "  <polyline fill=\"none\" stroke=\"#FF55FF\" stroke-width=\"5\" stroke-linecap=\"round\""
         " stroke-linejoin=\"round\" points=\"\n    "
      << points << "\"/>\n</svg>\n";
  out.close();
  if (!out) {
    std::cerr << "make_icon: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
