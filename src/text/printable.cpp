#include "text/printable.h"

#include "text/cp866.h"

namespace vand {

std::string PrintableText(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    char32_t c = 0;
    const bool decoded = cp866_detail::DecodeUtf8(text, i, c);
    const std::size_t length = i - start;
    const std::size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const bool printable = decoded && length == shortest && c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) &&
                           !(c >= 0xd800 && c < 0xe000) && c <= 0x10ffff;
    if (printable) {
      shown.append(text.substr(start, length));
    } else {
      shown += '?';
      i = start + 1;
    }
  }
  return shown;
}

}  // namespace vand
