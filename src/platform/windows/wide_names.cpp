#include "platform/windows/wide_names.h"

#include <windows.h>

#include "text/cp866.h"

namespace vand::win {

std::wstring WideName(std::string_view cp866) {
  std::wstring out;
  out.reserve(cp866.size());
  for (char ch : cp866) {
    const auto code = static_cast<std::uint8_t>(ch);
    // Codes below 32 are control characters in a name, not the screen font's glyphs.
    const char32_t c = code < 0x80 ? code : Cp866ToUnicode(code);
    out.push_back(c == U'/' ? L'\\' : static_cast<wchar_t>(c));
  }
  return out;
}

std::optional<std::string> Cp866Name(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t w : wide) {
    const std::optional<std::uint8_t> code = UnicodeToCp866(static_cast<char32_t>(w));
    if (!code) return std::nullopt;
    out.push_back(static_cast<char>(*code));
  }
  return out;
}

std::string Utf8Name(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace vand::win
