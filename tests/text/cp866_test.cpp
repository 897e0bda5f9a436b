/*
 * Checks CP866 in both directions, literals to bytes, bytes to screen glyphs and back, and whole
 * strings, where a character with no code gives an empty result rather than a substitute.
 */
#include "text/cp866.h"

#include <gtest/gtest.h>

namespace vand {
namespace {

TEST(Cp866, LiteralsBecomeCodePageBytes) {
  EXPECT_EQ("Калий"_cp, std::string_view("\x8A\xA0\xAB\xA8\xA9"));
  // The Latin "p" in sodium's name stays Latin (112).
  EXPECT_EQ("Натpий"_cp, std::string_view("\x8D\xA0\xE2\x70\xA8\xA9"));
  EXPECT_EQ("╔═╗║╚╝╟─╢"_cp, std::string_view("\xC9\xCD\xBB\xBA\xC8\xBC\xC7\xC4\xB6"));
  EXPECT_EQ("█▄▌ў■"_cp, std::string_view("\xDB\xDC\xDD\xF7\xFE"));
  EXPECT_EQ("Ёё№"_cp, std::string_view("\xF0\xF1\xFC"));
}

TEST(Cp866, ScreenFontGlyphs) {
  // Codes below 32 stand for screen glyphs here, not control characters: 24 is an up arrow.
  EXPECT_EQ(Cp866ToUnicode(0), U' ');
  EXPECT_EQ(Cp866ToUnicode(24), U'↑');
  EXPECT_EQ(Cp866ToUnicode(25), U'↓');
  EXPECT_EQ(Cp866ToUnicode(127), U'⌂');
  EXPECT_EQ(Cp866ToUnicode(0x80), U'А');
  EXPECT_EQ(Cp866ToUnicode(0xEF), U'я');
  EXPECT_EQ(Cp866ToUnicode(0xB0), U'░');
  EXPECT_EQ(Cp866ToUnicode(0xFF), U'\u00A0');
}

TEST(Cp866, EveryCodeRoundTripsThroughUnicode) {
  for (int code = 0x80; code < 256; ++code) {
    const auto back = UnicodeToCp866(Cp866ToUnicode(static_cast<std::uint8_t>(code)));
    // Stops here on a missing mapping, because the next line dereferences the optional.
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(UnicodeToCp866(U'€').has_value());
  EXPECT_FALSE(UnicodeToCp866(U'ä').has_value());
}

TEST(Cp866, Utf8Conversions) {
  EXPECT_EQ(Cp866ToUtf8("отчет.txt"_cp), "отчет.txt");
  EXPECT_EQ(Utf8ToCp866("Магний"), std::string("Магний"_cp));
  EXPECT_FALSE(Utf8ToCp866("price €5").has_value());
  // A lead byte without its continuation is malformed UTF-8 and fails the whole conversion.
  EXPECT_FALSE(Utf8ToCp866("\xC3").has_value());
}

}  // namespace
}  // namespace vand
