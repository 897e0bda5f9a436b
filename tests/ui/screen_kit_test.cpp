/*
 * Draws frames, the main screen and the key bars onto a screen filled with dots, then compares
 * rows as text and single cells for colour. A dot that survives marks a cell the drawing left
 * alone. Rectangles are given as top, left, width and height, and the column ranges include both
 * ends.
 */
#include "ui/screen_kit.h"

#include <gtest/gtest.h>

#include "support/fake_machine.h"

namespace vand {
namespace {

using test::RowText;

struct ScreenKitTest : ::testing::Test, test::FakeMachine {
  // The screen starts filled with dots, so that every untouched cell shows.
  void SetUp() override {
    // Row 25 fills the last cell; if that scrolled, the dots would no longer cover the screen.
    for (int row = 1; row <= 25; ++row) m.console.WriteAt(row, 1, std::string(80, '.'));
  }
  const Console& c = m.console;
};

TEST_F(ScreenKitTest, FrameCoversItsRectangleWithABlankInterior) {
  // Height 16 from row 8 ends at row 23, and width 18 from column 32 ends at column 49.
  DrawFrame(m, {8, 32, 18, 16}, DosColour::Magenta, DosColour::LightGrey);
  EXPECT_EQ(RowText(c, 8, 32, 49), "╔════════════════╗");
  EXPECT_EQ(RowText(c, 9, 32, 49), "║                ║");
  EXPECT_EQ(RowText(c, 22, 32, 49), "║                ║");
  EXPECT_EQ(RowText(c, 23, 32, 49), "╚════════════════╝");
  EXPECT_EQ(c.At(8, 31).ch, '.');
  EXPECT_EQ(c.At(24, 32).ch, '.');
  for (int row = 8; row <= 23; ++row)
    for (int col = 32; col <= 49; ++col) ASSERT_EQ(c.At(row, col).fg * 16 + c.At(row, col).bg, 5 * 16 + 7);
}

TEST_F(ScreenKitTest, ShadowFrameCastsBlackBlocksRightAndBelow) {
  DrawShadowFrame(m, {6, 10, 44, 3}, DosColour::Magenta, DosColour::LightGrey, DosColour::Cyan);
  // The box spans rows 6 to 8 and columns 10 to 53; its shadow is the same shape one row down and
  // one column right, which leaves (6, 54) and (9, 10) as they were.
  const Cell block{0xDB, 0, 3};
  EXPECT_EQ(c.At(6, 54).ch, '.');
  EXPECT_EQ(c.At(7, 54), block);
  EXPECT_EQ(c.At(8, 54), block);
  for (int col = 11; col <= 54; ++col) EXPECT_EQ(c.At(9, col), block) << col;
  EXPECT_EQ(c.At(9, 10).ch, '.');
  EXPECT_EQ(c.At(9, 55).ch, '.');
}

TEST_F(ScreenKitTest, MainScreenHeadingAndListKeyBar) {
  DrawMainScreen(m);
  EXPECT_EQ(RowText(c, 1, 15, 65), " ╔═══════════════════════════════════════════════╗ ");
  EXPECT_EQ(RowText(c, 2, 15, 65), " ║     ПРОГРАММНЫЙ   КОМПЛЕКС  =ВАНДОРИСЕМА=     ║ ");
  EXPECT_EQ(c.At(2, 22), (Cell{0x8F, 15, 5}));
  EXPECT_EQ(c.At(2, 21), (Cell{' ', 0, 5}));
  EXPECT_EQ(c.At(10, 40), (Cell{' ', 1, 0}));
  EXPECT_EQ(RowText(c, 25), "↑/↓-вверх/вниз Home/End-сам.верх/низ Enter-выбор Esc/F10-выход F1-Help          ");
  // Key names yellow, their meanings cyan, all on blue; the arrows were put into cells.
  struct Span { int from, to, fg; };
  // Blanks between entries, such as column 15, are not checked: their foreground does not show.
  for (Span s : {Span{1, 3, 14}, {4, 14, 3}, {16, 23, 14}, {24, 36, 3}, {38, 42, 14}, {43, 48, 3}, {50, 56, 14},
                 {57, 62, 3}, {64, 65, 14}, {66, 70, 3}})
    for (int col = s.from; col <= s.to; ++col) EXPECT_EQ(c.At(25, col).fg, s.fg) << col;
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(c.At(25, col).bg, 1) << col;
  EXPECT_EQ(c.At(25, 1).ch, 24);
  EXPECT_EQ(c.At(25, 3).ch, 25);
  EXPECT_EQ(c.At(24, 1).ch, ' ');  // filling row 25 moved nothing
}

TEST_F(ScreenKitTest, PromptKeyBar) {
  DrawMainScreen(m);
  // Drawn over the longer list bar, so the blanks from column 37 show that the old text is gone.
  DrawPromptKeyBar(m);
  EXPECT_EQ(RowText(c, 25, 1, 40), "  F1-помощь  Enter-ввод  F10-возврат    ");
  struct Span { int from, to, fg; };
  for (Span s : {Span{1, 2, 14}, {3, 4, 14}, {5, 11, 3}, {14, 18, 14}, {19, 23, 3}, {26, 28, 14}, {29, 36, 3},
                 {37, 80, 14}})
    for (int col = s.from; col <= s.to; ++col) EXPECT_EQ(c.At(25, col).fg, s.fg) << col;
}

TEST_F(ScreenKitTest, HelpKeyBar) {
  DrawHelpKeyBar(m);
  EXPECT_EQ(RowText(c, 25, 1, 60), "↑/↓/Home/End/PgUp/PgDn-движение по тексту  Esc/F10-выход    ");
  EXPECT_EQ(c.At(25, 4).fg, 14);
  // Column 22 is the last letter of PgDn and column 23 its dash, where the colour changes.
  EXPECT_EQ(c.At(25, 22).fg, 14);
  EXPECT_EQ(c.At(25, 23).fg, 3);
  EXPECT_EQ(c.At(25, 44).fg, 14);
  EXPECT_EQ(c.At(25, 51).fg, 3);
  EXPECT_EQ(c.At(25, 80), (Cell{' ', 3, 1}));
}

}  // namespace
}  // namespace vand
