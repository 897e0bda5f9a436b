// The window's picture drawn again over the one it holds: only what differs is drawn, and
// the result is the same as drawing it whole; its font, its notice and its placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture/window_font.h"
#include "platform/picture/window_picture.h"

namespace vand {
namespace {

TEST(WindowPicture, DrawnOverThePreviousDisplayItIsTheSameAsDrawnWhole) {
  auto before = std::make_unique<TextPage>();
  auto after = std::make_unique<TextPage>();
  for (int i = 0; i < kRows * kColumns; ++i) (*before)[i] = {static_cast<std::uint8_t>('A' + i % 26), 14, 1};
  *after = *before;
  (*after)[5 * kColumns + 7] = {'*', 11, 0};   // a changed cell
  (*after)[24 * kColumns + 79] = {' ', 7, 4};  // the last one
  DisplayState was{DisplayMode::Text, before.get(), nullptr, true, 3, 4};
  DisplayState now{DisplayMode::Text, after.get(), nullptr, true, 10, 20};  // the cursor moved

  auto whole = std::make_unique<Picture>();
  DrawPicture(now, *whole);
  auto over = std::make_unique<Picture>();
  DrawPicture(was, *over);
  std::vector<PictureRect> drawn;
  DrawPicture(now, *over, &was, &drawn);
  EXPECT_TRUE(*over == *whole);
  // Only the changed cells were drawn, row by row: the old cursor's, the cell, the new
  // cursor's, the last cell.
  const std::vector<PictureRect> cells = {{24, 32, 8, 16}, {56, 80, 8, 16}, {152, 144, 8, 16}, {632, 384, 8, 16}};
  EXPECT_EQ(drawn, cells);

  // Neighbouring changed cells are one run; nothing changed, nothing drawn.
  auto third = std::make_unique<TextPage>(*after);
  (*third)[kColumns + 10] = (*third)[kColumns + 11] = (*third)[kColumns + 13] = {'#', 2, 0};
  DisplayState next{DisplayMode::Text, third.get(), nullptr, true, 10, 20};
  DrawPicture(next, *over, &now, &drawn);
  EXPECT_EQ(drawn, (std::vector<PictureRect>{{80, 16, 16, 16}, {104, 16, 8, 16}}));
  DrawPicture(next, *over, &next, &drawn);
  EXPECT_TRUE(drawn.empty());

  // From a graphics screen nothing is taken as drawn already.
  DisplayState graphics{DisplayMode::Graphics, nullptr, nullptr, false, 1, 1};
  auto fromGraphics = std::make_unique<Picture>();
  DrawPicture(graphics, *fromGraphics);
  DrawPicture(now, *fromGraphics, &graphics, &drawn);
  EXPECT_TRUE(*fromGraphics == *whole);
  EXPECT_EQ(drawn, (std::vector<PictureRect>{{0, 0, kPictureWidth, kPictureHeight}}));
}

TEST(WindowFont, IsThePackagedFontInCodePageOrder) {
  std::ifstream in("/usr/share/console-cyrillic/Alt-ibm-8x16.psf", std::ios::binary);
  ASSERT_TRUE(in) << "console-cyrillic is not installed";
  const std::string psf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(psf.size(), 4u + 256 * 16);
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < 16; ++r)
      ASSERT_EQ(kWindowFont[g][r], static_cast<std::uint8_t>(psf[4 + g * 16 + r])) << "glyph " << g << " row " << r;
  // Independent of the file's layout: the blank, the full block 219 and the lower half
  // block 220.
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(kWindowFont[' '][r], 0);
    EXPECT_EQ(kWindowFont[219][r], 0xFF);
    if (r < 6) {
      EXPECT_EQ(kWindowFont[220][r], 0) << r;
    } else if (r > 8) {
      EXPECT_EQ(kWindowFont[220][r], 0xFF) << r;
    }
  }
}

// Smaller than the picture, the window shows the terminal's notice, in the font, light
// grey on black and centred, and nothing of the screen; large enough again, the screen.
// The window keeps itself at 640 x 400 at least; a window manager that shrinks it all the
// same gets the notice of the terminal, never a cut-off screen.
TEST(WindowNotice, ATooSmallWindowShowsTheNoticeOfTheTerminal) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{639, 400}, Size{640, 399}, Size{320, 200}}) {
    const std::vector<std::uint8_t> notice = NoticePicture(size.w, size.h);
    ASSERT_EQ(notice.size(), static_cast<std::size_t>(size.w * size.h));
    // "Please enlarge the terminal", the fourth of five lines of 16 pixels.
    const std::string_view line = "Please enlarge the terminal";
    const int left = (size.w - static_cast<int>(line.size()) * 8) / 2, top = (size.h - 5 * 16) / 2 + 3 * 16;
    int wrong = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          const bool lit = kWindowFont[static_cast<std::uint8_t>(line[i])][y] & (0x80 >> x);
          const int px = left + static_cast<int>(i) * 8 + x, py = top + y;
          if (notice[static_cast<std::size_t>(py * size.w + px)] != (lit ? 7 : 0)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << size.w << " x " << size.h;
    EXPECT_EQ(std::count_if(notice.begin(), notice.end(), [](std::uint8_t c) { return c != 0 && c != 7; }), 0)
        << size.w << " x " << size.h << ": only light grey on black";
  }
}

TEST(WindowPlacement, WholeMultiplesCentred) {
  struct Case {
    int w, h;
    Placement want;
  } cases[] = {
      {640, 400, {1, 0, 0}},     {641, 401, {1, 0, 0}},      {1280, 800, {2, 0, 0}},
      {1280, 799, {1, 320, 199}}, {2000, 1300, {3, 40, 50}}, {3000, 800, {2, 860, 0}},
      {639, 400, {1, 0, 0}},     {1, 1, {1, -319, -199}},   {0, 0, {1, -320, -200}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlacePicture(c.w, c.h), c.want) << c.w << " x " << c.h;
}

}  // namespace
}  // namespace vand
