/*
 * Converts between CP866 bytes and UTF-8 one character at a time, with the header's glyph table
 * giving the mapping in both directions.
 */
#include "text/cp866.h"

namespace vand {

// Each continuation byte carries six bits: U+0410 becomes 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  // The cast keeps codes from 128 up from turning into negative table indexes where char is
  // signed.
  for (char ch : cp866) AppendUtf8(out, Cp866ToUnicode(static_cast<std::uint8_t>(ch)));
  return out;
}

std::string Cp866TextToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) {
    const auto code = static_cast<std::uint8_t>(ch);
    // Control codes bypass the glyph table, so byte 10 stays a line feed instead of becoming
    // U+25D9.
    AppendUtf8(out, code < 0x20 || code == 0x7F ? char32_t{code} : Cp866ToUnicode(code));
  }
  return out;
}

std::optional<std::string> Utf8ToCp866(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    // DecodeUtf8 moves i itself; one bad character discards everything converted so far.
    if (!cp866_detail::DecodeUtf8(utf8, i, c)) return std::nullopt;
    const auto code = UnicodeToCp866(c);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
  }
  return out;
}

}  // namespace vand
