// The pure parts of the terminal: key decoding, the colour plan and the braille picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/shared/braille.h"
#include "platform/tty/colour_plan.h"
#include "platform/tty/key_decoding.h"

namespace vand {
namespace {

TEST(KeyDecoding, CharactersAreKeysInCp866) {
  const struct {
    char32_t c;
    std::optional<TermKey> want;
  } cases[] = {
      {'\n', CharKey(13)},  {'\r', CharKey(13)},   {127, CharKey(8)},        {8, CharKey(8)},
      {27, CharKey(27)},    {19, CharKey(19)},     {0, CharKey(0)},          {'p', CharKey('p')},
      {U'Я', CharKey(0x9F)}, {U'ё', CharKey(0xF1)}, {U'€', std::nullopt},     {U'↑', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterKey(c.c), c.want) << "character " << static_cast<int>(c.c);
}

TEST(KeyDecoding, TerminfoNamesTheirKeys) {
  const NamedKey cases[] = {
      {"kcuu1", ExtendedKey(scan::kUp)},  {"kcud1", ExtendedKey(scan::kDown)}, {"khome", ExtendedKey(scan::kHome)},
      {"ka1", ExtendedKey(scan::kHome)},  {"kend", ExtendedKey(scan::kEnd)},   {"kc1", ExtendedKey(scan::kEnd)},
      {"kpp", ExtendedKey(scan::kPgUp)},  {"ka3", ExtendedKey(scan::kPgUp)},   {"knp", ExtendedKey(scan::kPgDn)},
      {"kc3", ExtendedKey(scan::kPgDn)},  {"kich1", ExtendedKey(scan::kIns)},  {"kdch1", ExtendedKey(scan::kDel)},
      {"kb2", ExtendedKey(76)},           {"kf1", ExtendedKey(scan::kF1)},     {"kf10", ExtendedKey(scan::kF10)},
      {"kf11", ExtendedKey(scan::kF11)},  {"kf12", ExtendedKey(scan::kF12)},   {"kf13", ExtendedKey(84)},
      {"kf22", ExtendedKey(93)},          {"kbs", CharKey(8)},                 {"kent", CharKey(13)},
  };
  for (const NamedKey& c : cases) {
    const auto keys = TerminfoKeys();
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [&](const NamedKey& k) { return std::string_view(k.capability) == c.capability; });
    ASSERT_NE(found, keys.end()) << c.capability;
    EXPECT_EQ(found->key, c.key) << c.capability;
  }
}

TEST(KeyDecoding, ExtraSequencesCoverTheFunctionKeysAndAltDigits) {
  int f1 = 0, f10 = 0;
  for (const auto& k : ExtraKeySequences()) {
    f1 += k.key == ExtendedKey(scan::kF1);
    f10 += k.key == ExtendedKey(scan::kF10);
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
      {"none", {0, false}, 14, 1, {-1, -1, true, true}},  // the results box
      // The cautions, white on red, stand apart from the reversed box they are under:
      // bold, not reversed. The alert box, yellow on red, stays reversed.
      {"none", {0, false}, 15, 4, {-1, -1, true, false}},
      {"none", {0, false}, 14, 12, {-1, -1, true, true}},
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
