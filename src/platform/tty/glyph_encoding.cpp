#include "platform/tty/glyph_encoding.h"

#include "platform/shared/braille.h"

#include <iconv.h>

#include <cstring>
#include <string_view>

#include "text/cp866.h"

namespace vand {

namespace {

// iconv for one set, closed on the way out.
class Converter {
 public:
  explicit Converter(const std::string& codeset) : cd_(iconv_open(codeset.c_str(), "UTF-8")) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The bytes of one character in the set; none where the set lacks it or would give a
  // control byte, which would move the cursor instead of drawing.
  std::optional<std::string> Encode(char32_t c) {
    std::string utf8;
    AppendUtf8(utf8, c);
    char out[16];
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    char* to = out;
    std::size_t toLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    std::string bytes(out, to);
    if (bytes.empty()) return std::nullopt;
    for (char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      if (u < 0x20 || u == 0x7F) return std::nullopt;
    }
    return bytes;
  }

 private:
  iconv_t cd_;
};

// A line-drawing glyph by its four arms (0 none, 1 single, 2 double).
struct BoxGlyph {
  char32_t ch;
  std::uint8_t up, down, left, right;
};

constexpr BoxGlyph kBoxGlyphs[] = {
    {U'─', 0, 0, 1, 1}, {U'│', 1, 1, 0, 0}, {U'┌', 0, 1, 0, 1}, {U'┐', 0, 1, 1, 0}, {U'└', 1, 0, 0, 1},
    {U'┘', 1, 0, 1, 0}, {U'├', 1, 1, 0, 1}, {U'┤', 1, 1, 1, 0}, {U'┬', 0, 1, 1, 1}, {U'┴', 1, 0, 1, 1},
    {U'┼', 1, 1, 1, 1}, {U'═', 0, 0, 2, 2}, {U'║', 2, 2, 0, 0}, {U'╒', 0, 1, 0, 2}, {U'╓', 0, 2, 0, 1},
    {U'╔', 0, 2, 0, 2}, {U'╕', 0, 1, 2, 0}, {U'╖', 0, 2, 1, 0}, {U'╗', 0, 2, 2, 0}, {U'╘', 1, 0, 0, 2},
    {U'╙', 2, 0, 0, 1}, {U'╚', 2, 0, 0, 2}, {U'╛', 1, 0, 2, 0}, {U'╜', 2, 0, 1, 0}, {U'╝', 2, 0, 2, 0},
    {U'╞', 1, 1, 0, 2}, {U'╟', 2, 2, 0, 1}, {U'╠', 2, 2, 0, 2}, {U'╡', 1, 1, 2, 0}, {U'╢', 2, 2, 1, 0},
    {U'╣', 2, 2, 2, 0}, {U'╤', 0, 1, 2, 2}, {U'╥', 0, 2, 1, 1}, {U'╦', 0, 2, 2, 2}, {U'╧', 1, 0, 2, 2},
    {U'╨', 2, 0, 1, 1}, {U'╩', 2, 0, 2, 2}, {U'╪', 1, 1, 2, 2}, {U'╫', 2, 2, 1, 1}, {U'╬', 2, 2, 2, 2},
};

// What stands in for a glyph the set lacks, nearest first; the last is plain ASCII.
std::u32string Neighbours(char32_t glyph) {
  for (const BoxGlyph& box : kBoxGlyphs) {
    if (box.ch != glyph) continue;
    std::u32string out;
    const auto single = [](std::uint8_t arm) { return static_cast<std::uint8_t>(arm > 0); };
    for (const BoxGlyph& other : kBoxGlyphs)
      if (other.up == single(box.up) && other.down == single(box.down) && other.left == single(box.left) &&
          other.right == single(box.right) && other.ch != glyph)
        out += other.ch;
    const bool vertical = box.up || box.down, horizontal = box.left || box.right;
    out += vertical && horizontal ? U'+' : vertical ? U'|' : U'-';
    return out;
  }
  switch (glyph) {
    case U'↑': case U'▲': return U"^";
    case U'↓': case U'▼': return U"v";
    case U'→': case U'►': return U">";
    case U'←': case U'◄': return U"<";
    case U'↕': case U'↨': return U"|";
    case U'↔': case U'▬': return U"-";
    case U'░': return U"▒:";
    case U'▒': case U'▓': return U"#";
    case U'▀': case U'▄': case U'▌': case U'▐': return U"█#";
    case U'█': return U"#";
    case U'■': return U"█#";
    case U'•': case U'☼': return U"*";
    case U'∙': case U'·': return U"·.";
    case U'○': case U'◘': case U'◙': case U'☺': case U'☻': case U'°': return U"o";
    case U'√': return U"v";
    case U'№': return U"N";
    case U'‼': return U"!";
    case U'\u00A0': return U" ";
    case U'Є': return U"Е";
    case U'є': return U"е";
    case U'Ї': return U"I";
    case U'ї': return U"i";
    case U'Ў': return U"У";
    case U'ў': return U"у";
    default: return U"?";
  }
}

bool IsRussianLetter(std::uint8_t code) { return (code >= 0x80 && code <= 0xAF) || (code >= 0xE0 && code <= 0xF1); }

// The CP866 code whose glyph the screen font draws as `c`, the font's pictures of the
// control codes included.
std::optional<std::uint8_t> CodeOfGlyph(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (int code = 0; code < 256; ++code)
    if (kCp866Glyphs[code] == c) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

}  // namespace

std::optional<GlyphEncoding> GlyphEncoding::For(const std::string& codeset) {
  Converter iconv(codeset);
  if (!iconv.Ok()) return std::nullopt;
  GlyphEncoding g;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = Cp866ToUnicode(static_cast<std::uint8_t>(code));
    auto bytes = iconv.Encode(glyph);
    if (!bytes && IsRussianLetter(static_cast<std::uint8_t>(code))) return std::nullopt;  // no Cyrillic set
    for (char32_t neighbour : Neighbours(glyph)) {
      if (bytes) break;
      bytes = iconv.Encode(neighbour);
    }
    g.bytes_[code] = bytes ? *bytes : std::string("?");
  }
  return g;
}

void GlyphEncoding::Append(std::string& out, char32_t glyph) const {
  if (const auto code = CodeOfGlyph(glyph)) {
    out += bytes_[*code];
  } else if (const auto block = CodeOfGlyph(HalfBlockOf(glyph)); block && glyph >= 0x2800 && glyph <= 0x28FF) {
    out += bytes_[*block];
  } else {
    out += '?';
  }
}

}  // namespace vand
