#include "platform/web/page_keys.h"

#include <string_view>

#include "text/cp866.h"

namespace vand {

namespace {

struct NamedKey {
  std::string_view name;
  TermKey key;
};

// The keys that type no text, by the names the browser gives them.
constexpr NamedKey kNamedKeys[] = {
    {"ArrowUp", {true, scan::kUp}},       {"ArrowDown", {true, scan::kDown}},   {"ArrowLeft", {true, scan::kLeft}},
    {"ArrowRight", {true, scan::kRight}}, {"Home", {true, scan::kHome}},        {"End", {true, scan::kEnd}},
    {"PageUp", {true, scan::kPgUp}},      {"PageDown", {true, scan::kPgDn}},    {"Insert", {true, scan::kIns}},
    {"Delete", {true, scan::kDel}},       {"Clear", {true, scan::kKeypad5}},    {"Enter", {false, 13}},
    {"Escape", {false, 27}},              {"Backspace", {false, 8}},            {"Tab", {false, 9}},
};

// Alt with a digit stands for a function key the browser may keep for itself.
constexpr NamedKey kAltDigits[] = {
    {"Digit1", {true, scan::kF1}}, {"Digit2", {true, scan::kF2}}, {"Digit3", {true, scan::kF3}},
    {"Digit0", {true, scan::kF10}}};

std::optional<TermKey> FunctionKey(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int n = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12) return std::nullopt;
  return ExtendedKey(scan::F(n));
}

// The one character of a key, or none where the key's name is longer.
std::optional<char32_t> OneCharacter(std::string_view key) {
  std::size_t i = 0;
  char32_t c = 0;
  if (!cp866_detail::DecodeUtf8(key, i, c) || i != key.size()) return std::nullopt;
  return c;
}

std::optional<TermKey> TypedKey(char32_t c) {
  const auto code = UnicodeToCp866(c);
  if (!code || *code < 32 || *code == 127) return std::nullopt;
  return CharKey(*code);
}

}  // namespace

PageKeyResult KeyOfPageKey(const PageKey& e) {
  using Kind = PageKeyResult::Kind;
  if (const auto f = FunctionKey(e.key)) return {Kind::Key, *f};
  if (e.alt && !e.ctrl)
    for (const NamedKey& k : kAltDigits)
      if (e.code == k.name) return {Kind::Key, k.key};
  for (const NamedKey& k : kNamedKeys)
    if (e.key == k.name) return {Kind::Key, k.key};
  const std::optional<char32_t> c = OneCharacter(e.key);
  if (!c) return {};
  // Ctrl with a letter is its control character, as on a terminal (Ctrl+C copies nothing
  // here: the program has no selection); AltGr arrives as Ctrl+Alt and types its character.
  if (e.ctrl && !e.alt) {
    if (e.code.size() == 4 && e.code.substr(0, 3) == "Key" && e.code[3] >= 'A' && e.code[3] <= 'Z')
      return {Kind::Key, CharKey(static_cast<std::uint8_t>(1 + e.code[3] - 'A'))};
    return {};
  }
  if (e.alt && !e.ctrl) return {};
  if (const auto key = TypedKey(*c)) return {Kind::Key, *key};
  return {Kind::Refused, {}};
}

}  // namespace vand
