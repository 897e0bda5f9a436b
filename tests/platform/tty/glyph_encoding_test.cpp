// The screen's glyphs in the single-byte Cyrillic sets: every Russian letter exact, the
// lines a set lacks drawn from the nearest it has, and no control byte ever sent.

#include "platform/tty/glyph_encoding.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "text/cp866.h"
#include "platform/tty/screen_writer.h"
#include "platform/tty/terminfo_fixture.h"

namespace vand {
namespace {

struct Expected {
  std::uint8_t code;  // CP866
  std::string bytes;  // in the set
};

struct SetCase {
  const char* codeset;
  std::vector<Expected> glyphs;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.codeset; }

// Where a set has the glyph, its own byte; where it lacks it, the neighbour.
const SetCase kSets[] = {
    {"KOI8-R",
     {{0x80, "\xE1"}, {0xEF, "\xD1"}, {0xF0, "\xB3"}, {0xF1, "\xA3"},       // А я Ё ё
      {0xCD, "\xA0"}, {0xBA, "\xA1"}, {0xC9, "\xA5"}, {0xCF, "\xB9"},       // ═ ║ ╔ ╧
      {0xC4, "\x80"}, {0xB3, "\x81"}, {0xDA, "\x82"}, {0xDB, "\x8D"},       // ─ │ ┌ █
      {24, "^"}, {25, "v"}, {26, ">"}, {27, "<"},                           // arrows
      {0xFC, "N"}, {0xF2, "\xE5"}, {0xF6, "\xF5"}, {0xFF, "\x9A"}, {1, "o"}}},  // № Є→Е Ў→У nbsp ☺
    {"CP866",
     {{0x80, "\x80"}, {0x9B, "\x9B"}, {0xEF, "\xEF"}, {0xF0, "\xF0"}, {0xCD, "\xCD"}, {0xC9, "\xC9"},
      {0xB0, "\xB0"}, {0xDF, "\xDF"}, {0xFC, "\xFC"}, {24, "^"}, {31, "v"}, {0x7F, "?"}, {3, "?"}}},
    {"CP1251",
     {{0x80, "\xC0"}, {0xEF, "\xFF"}, {0xF0, "\xA8"}, {0xF2, "\xAA"},       // А я Ё Є
      {0xCD, "-"}, {0xBA, "|"}, {0xC9, "+"}, {0xCE, "+"}, {0xC4, "-"}, {0xB3, "|"}, {0xC5, "+"},
      {0xDB, "#"}, {0xDC, "#"}, {0xB0, ":"}, {0xFC, "\xB9"}, {0xFE, "#"}, {25, "v"}}},
    {"ISO-8859-5",
     {{0x80, "\xB0"}, {0xEF, "\xEF"}, {0xF0, "\xA1"}, {0xF1, "\xF1"}, {0xF2, "\xA4"},  // А я Ё ё Є
      {0xCD, "-"}, {0xBA, "|"}, {0xBB, "+"}, {0xC4, "-"}, {0xD9, "+"}, {0xFC, "\xF0"}, {0xFF, "\xA0"},
      {26, ">"}, {27, "<"}}},
};

struct GlyphEncodingSets : ::testing::TestWithParam<SetCase> {};

TEST_P(GlyphEncodingSets, LettersExactLinesFallBackNoControlBytes) {
  const SetCase& c = GetParam();
  const auto g = GlyphEncoding::For(c.codeset);
  ASSERT_TRUE(g.has_value());
  for (const Expected& e : c.glyphs) EXPECT_EQ(g->Of(e.code), e.bytes) << "CP866 code " << int(e.code);

  // Every Russian letter is itself: read back through the set, it is the same letter.
  iconv_t back = iconv_open("UTF-8", c.codeset);
  ASSERT_NE(back, reinterpret_cast<iconv_t>(-1));
  for (int code = 0x80; code < 256; ++code) {
    if (!((code <= 0xAF) || (code >= 0xE0 && code <= 0xF1))) continue;
    std::string bytes(g->Of(static_cast<std::uint8_t>(code)));
    ASSERT_EQ(bytes.size(), 1u) << code;
    char out[8];
    char* in = bytes.data();
    char* to = out;
    std::size_t inLeft = 1, toLeft = sizeof out;
    ASSERT_NE(iconv(back, &in, &inLeft, &to, &toLeft), static_cast<std::size_t>(-1)) << code;
    EXPECT_EQ(std::string(out, to), Cp866ToUtf8(std::string(1, static_cast<char>(code)))) << code;
  }
  iconv_close(back);

  // No glyph, whatever it falls back to, is sent as a control byte.
  for (int code = 0; code < 256; ++code) {
    const std::string_view bytes = g->Of(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(bytes.empty()) << code;
    for (char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "CP866 code " << code << " gives byte " << int(u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, GlyphEncodingSets, ::testing::ValuesIn(kSets),
                         [](const auto& info) {
                           std::string name = info.param.codeset;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

TEST(GlyphEncoding, SetsWithoutCyrillicOrUnknownGetNone) {
  for (const char* codeset : {"ISO-8859-1", "ANSI_X3.4-1968", "CP1252", "no-such-set"})
    EXPECT_FALSE(GlyphEncoding::For(codeset).has_value()) << codeset;
}

TEST(GlyphEncoding, BrailleCellsBecomeTheBlockOfTheirLitHalf) {
  const auto g = GlyphEncoding::For("KOI8-R");
  ASSERT_TRUE(g.has_value());
  const struct {
    char32_t cell;
    std::string bytes;
  } cases[] = {{U'\u2800', " "}, {U'\u2801', "\x8B"}, {U'\u2840', "\x8C"}, {U'\u28FF', "\x8D"}, {U'\u2809', "\x8B"},
               {U'\U0001F600', "?"}};
  for (const auto& c : cases) {
    std::string out;
    g->Append(out, c.cell);
    EXPECT_EQ(out, c.bytes) << std::hex << static_cast<std::uint32_t>(c.cell);
  }
}

// The screen writer sends its cells and its notice in the set, and not a byte of UTF-8.
TEST(GlyphEncoding, ScreenWriterSendsTheSet) {
  TermCaps caps = test::CapsOf("xterm-256color");
  caps.glyphs = std::make_shared<const GlyphEncoding>(*GlyphEncoding::For("KOI8-R"));
  ScreenWriter writer(caps, PlanColours(caps.colours));
  ShownScreen screen{};
  const std::u32string text = U"╔═Калий↑";
  for (std::size_t i = 0; i < text.size(); ++i) screen[i].ch = text[i];
  const std::string bytes = writer.Update(screen, 25, 80, false);
  EXPECT_NE(bytes.find("\xA5\xA0\xEB\xC1\xCC\xC9\xCA^"), std::string::npos);
  EXPECT_EQ(Utf8ToCp866(bytes), std::nullopt) << "UTF-8 went out";
  const std::string notice = writer.Notice(10, 40);
  EXPECT_NE(notice.find("\xF5\xD7\xC5\xCC\xC9\xDE\xD8\xD4\xC5"), std::string::npos);  // Увеличьте
}

}  // namespace
}  // namespace vand
