#pragma once
// Code page 866: the program's own character set. Every text the program shows or
// writes is a string of CP866 bytes; the source spells it in UTF-8 and `_cp` turns it
// into CP866 at compile time, refusing any character the code page lacks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vand {

// Unicode of every CP866 code as the screen font draws it: codes 1 to 31 and 127 are
// the font's glyphs (24 is the up arrow, 25 the down arrow), code 0 shows blank.
inline constexpr std::array<char32_t, 256> kCp866Glyphs = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {
      U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
      U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
  for (int i = 0; i < 32; ++i) t[i] = low[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = U'\u2302';
  for (int i = 0; i < 32; ++i) t[0x80 + i] = U'\u0410' + i;  // А..Я
  for (int i = 0; i < 16; ++i) t[0xA0 + i] = U'\u0430' + i;  // а..п
  for (int i = 0; i < 16; ++i) t[0xE0 + i] = U'\u0440' + i;  // р..я
  constexpr char32_t box[48] = {
      U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
      U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
      U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
      U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
      U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
      U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580'};
  for (int i = 0; i < 48; ++i) t[0xB0 + i] = box[i];
  constexpr char32_t high[16] = {U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457',
                                 U'\u040E', U'\u045E', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A',
                                 U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0'};
  for (int i = 0; i < 16; ++i) t[0xF0 + i] = high[i];
  return t;
}();

// The CP866 code of a character as typed or written in the source; control
// characters map to themselves, so only text needs the table.
constexpr std::optional<std::uint8_t> UnicodeToCp866(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (int i = 0x80; i < 256; ++i)
    if (kCp866Glyphs[i] == c) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

constexpr char32_t Cp866ToUnicode(std::uint8_t code) { return kCp866Glyphs[code]; }

// UTF-8 text of CP866 bytes, as the screen font shows them (for file names and tests).
std::string Cp866ToUtf8(std::string_view cp866);
// UTF-8 of CP866 text as a file or a printer takes it: the control codes stay what they
// are (CR LF ends a line), every other code is its character of the screen font.
std::string Cp866TextToUtf8(std::string_view cp866);
// CP866 bytes of UTF-8 text; nullopt when the text is not UTF-8 or leaves the code page.
std::optional<std::string> Utf8ToCp866(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t c);

namespace cp866_detail {

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <std::size_t N>
struct Encoded {
  char bytes[N]{};
  std::size_t size = 0;
  constexpr std::string_view View() const { return {bytes, size}; }
};

void NotInCodePage866();  // never defined: calling it in a constant expression fails the build

// Decodes the UTF-8 character at text[i] and moves i past it; false for bytes that are
// no UTF-8.
constexpr bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& c) {
  const auto b = static_cast<unsigned char>(text[i]);
  int extra = 0;
  if (b < 0x80) {
    c = b;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F, extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F, extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07, extra = 3;
  } else {
    return false;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return true;
}

template <std::size_t N>
consteval Encoded<N> Encode(const Utf8Literal<N>& lit) {
  Encoded<N> out{};
  const std::string_view text(lit.text, N - 1);  // without the terminating zero
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    if (!DecodeUtf8(text, i, c)) NotInCodePage866();
    const auto code = UnicodeToCp866(c);
    if (!code) NotInCodePage866();
    out.bytes[out.size++] = static_cast<char>(*code);
  }
  return out;
}

template <Utf8Literal L>
struct Constant {
  static constexpr auto value = Encode(L);
};

}  // namespace cp866_detail

inline namespace literals {
// "Калий"_cp is the CP866 text of the literal, as a view of static storage.
template <cp866_detail::Utf8Literal L>
consteval std::string_view operator""_cp() {
  return cp866_detail::Constant<L>::value.View();
}
}  // namespace literals

}  // namespace vand
