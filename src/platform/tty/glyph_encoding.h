#pragma once
// The screen in a terminal whose character set is one byte a character and holds Cyrillic
// (KOI8-R, CP866, CP1251, ISO-8859-5): each of the 256 glyphs of the screen font as the
// bytes of that set, decided once. A glyph the set lacks is drawn from the nearest one it
// has: double lines as single lines, single lines as `+ - |`, arrows as `^ v < >`, and
// anything else as a close neighbour or `?`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vand {

class GlyphEncoding {
 public:
  // The glyphs in `codeset` (a name iconv knows, as nl_langinfo(CODESET) gives it); none
  // where iconv does not know the set or the set lacks the Russian letters.
  static std::optional<GlyphEncoding> For(const std::string& codeset);

  // The bytes of one CP866 code.
  std::string_view Of(std::uint8_t code) const { return bytes_[code]; }
  // The bytes of a shown character: a glyph of the screen font, or a braille cell of the
  // graphics screen, which becomes the block of its lit half.
  void Append(std::string& out, char32_t glyph) const;

 private:
  GlyphEncoding() = default;
  std::array<std::string, 256> bytes_;
};

}  // namespace vand
