// The pure parts of the terminal: key decoding, the colour plan and the braille picture.

#include <ncurses.h>

#include <gtest/gtest.h>

#include "platform/shared/braille.h"
#include "platform/tty/colour_plan.h"
#include "platform/tty/key_decoding.h"

namespace vand {
namespace {

struct KeyCase {
  bool isKeyCode;
  std::uint32_t code;
  DecodedKey want;
};

DecodedKey K(TermKey k) { return {DecodedKey::Kind::Key, k}; }

TEST(KeyDecoding, TurnsKeysIntoCharactersAndScanCodes) {
  const KeyCase cases[] = {
      {true, KEY_UP, K(ExtendedKey(scan::kUp))},        {true, KEY_DOWN, K(ExtendedKey(scan::kDown))},
      {true, KEY_HOME, K(ExtendedKey(scan::kHome))},    {true, KEY_A1, K(ExtendedKey(scan::kHome))},
      {true, KEY_END, K(ExtendedKey(scan::kEnd))},      {true, KEY_C1, K(ExtendedKey(scan::kEnd))},
      {true, KEY_PPAGE, K(ExtendedKey(scan::kPgUp))},   {true, KEY_NPAGE, K(ExtendedKey(scan::kPgDn))},
      {true, KEY_IC, K(ExtendedKey(scan::kIns))},       {true, KEY_DC, K(ExtendedKey(scan::kDel))},
      {true, KEY_B2, K(ExtendedKey(76))},               {true, KEY_F(1), K(ExtendedKey(scan::kF1))},
      {true, KEY_F(10), K(ExtendedKey(scan::kF10))},    {true, KEY_F(11), K(ExtendedKey(scan::kF11))},
      {true, KEY_F(12), K(ExtendedKey(scan::kF12))},    {true, KEY_F(13), K(ExtendedKey(84))},
      {true, KEY_F(22), K(ExtendedKey(93))},            {true, KEY_BACKSPACE, K(CharKey(8))},
      {true, KEY_ENTER, K(CharKey(13))},                {true, KEY_MOUSE, K(ExtendedKey(0))},
      {true, KEY_RESIZE, {DecodedKey::Kind::Resize, {}}},
      {false, '\n', K(CharKey(13))},                    {false, '\r', K(CharKey(13))},
      {false, 127, K(CharKey(8))},                      {false, 27, K(CharKey(27))},
      {false, 19, K(CharKey(19))},                      {false, 'p', K(CharKey('p'))},
      {false, U'Я', K(CharKey(0x9F))},                  {false, U'ё', K(CharKey(0xF1))},
      {false, U'€', {DecodedKey::Kind::Refused, {}}},   {false, U'↑', {DecodedKey::Kind::Refused, {}}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(DecodeKey(c.isKeyCode, c.code), c.want) << (c.isKeyCode ? "key code " : "character ") << c.code;
}

TEST(KeyDecoding, ExtraSequencesCoverTheFunctionKeysAndAltDigits) {
  int f1 = 0, f10 = 0;
  for (const auto& k : ExtraKeySequences()) {
    f1 += k.keyCode == KEY_F(1);
    f10 += k.keyCode == KEY_F(10);
  }
  EXPECT_EQ(f1, 5);  // ESC O P, ESC [11~, ESC [[A, ESC [1P, Alt+1
  EXPECT_EQ(f10, 2);  // ESC [21~, Alt+0
}

struct PlanCase {
  const char* terminal;
  ColourAbilities abilities;
  int fg, bg;
  SentColour want;
};

TEST(ColourPlan, EachDosColourAsTheTerminalCanShowIt) {
  const PlanCase cases[] = {
      // 256 colours: the nearest to the VGA palette, never the themed first sixteen.
      {"256", {256, false}, 7, 1, {248, 19, false, false}},
      {"256", {256, false}, 14, 1, {227, 19, false, false}},
      {"256", {256, false}, 15, 5, {231, 127, false, false}},
      {"256", {256, false}, 0, 0, {16, 16, false, false}},
      {"256", {256, false}, 6, 4, {130, 124, false, false}},
      // A background of 8 to 15 shows as the dark one.
      {"256", {256, false}, 14, 12, {227, 124, false, false}},
      // Direct colour: the palette exactly.
      {"direct", {0x1000000, true}, 11, 5, {0x55FFFF, 0xAA00AA, false, false}},
      // Sixteen: ANSI order, DOS 1 is blue.
      {"16", {16, false}, 1, 4, {4, 1, false, false}},
      {"16", {16, false}, 9, 3, {12, 6, false, false}},
      // Eight: bright foregrounds bold.
      {"8", {8, false}, 14, 1, {3, 4, true, false}},
      {"8", {8, false}, 7, 0, {7, 0, false, false}},
      {"8", {8, false}, 12, 13, {1, 5, true, false}},
      // None: reverse for a coloured background.
      {"none", {0, false}, 7, 0, {-1, -1, false, false}},
      {"none", {0, false}, 15, 1, {-1, -1, true, true}},
  };
  for (const PlanCase& c : cases)
    EXPECT_EQ(PlanColours(c.abilities).For(c.fg, c.bg), c.want) << c.terminal << " " << c.fg << " on " << c.bg;
}

TEST(Braille, EachTwoByTwoBlockIsADot) {
  Framebuffer f{};
  EXPECT_EQ(BrailleAt(f, 0, 0), (BrailleCell{U' ', 0}));
  // One pixel lights its dot: the top left block of cell (0, 0) is dot 1.
  f[0] = 1;
  EXPECT_EQ(BrailleAt(f, 0, 0), (BrailleCell{U'\u2801', 3}));
  // The bottom right block of a cell (pixels x 2..3, y 6..7) is dot 8; the colour is the
  // last lit pixel's.
  f[7 * kGraphicsWidth + 3] = 2;
  EXPECT_EQ(BrailleAt(f, 0, 0), (BrailleCell{U'\u2881', 5}));
  // A line across cell (1, 2): pixels y 8..9, x 8..11: dots 1 and 4.
  Framebuffer g{};
  for (int x = 8; x < 12; ++x) g[8 * kGraphicsWidth + x] = 3;
  EXPECT_EQ(BrailleAt(g, 1, 2), (BrailleCell{U'\u2809', 7}));
  EXPECT_EQ(BrailleAt(g, 1, 1), (BrailleCell{U' ', 0}));
  EXPECT_EQ(BrailleAt(g, 0, 2), (BrailleCell{U' ', 0}));
  // The last cell reaches the last pixel.
  Framebuffer h{};
  h[kGraphicsWidth * kGraphicsHeight - 1] = 1;
  EXPECT_EQ(BrailleAt(h, 24, 79), (BrailleCell{U'\u2880', 3}));
}

}  // namespace
}  // namespace vand
