/*
 * Turns one keyboard read into a DOS-style key along two paths: library key codes go through a
 * switch, while characters pass the control-code checks and then the CP866 table. The flag that
 * picks the path has to be right, since the number of a key code such as KEY_UP is also a valid
 * code point. The extra sequences stand for key codes, so they belong on the first path. No state
 * is kept between reads.
 */
#include "platform/key_decoding.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncurses.h>

#include "platform/cp866.h"

namespace vand {

namespace {

DecodedKey Key(TermKey k) { return {DecodedKey::Kind::Key, k}; }

}  // namespace

DecodedKey DecodeKey(bool isKeyCode, std::uint32_t code) {
  if (isKeyCode) {
    switch (code) {
      case KEY_RESIZE: return {DecodedKey::Kind::Resize, {}};
      case KEY_UP: return Key(ExtendedKey(scan::kUp));
      case KEY_DOWN: return Key(ExtendedKey(scan::kDown));
      case KEY_LEFT: return Key(ExtendedKey(scan::kLeft));
      case KEY_RIGHT: return Key(ExtendedKey(scan::kRight));
      case KEY_HOME: case KEY_A1: return Key(ExtendedKey(scan::kHome));
      case KEY_END: case KEY_C1: return Key(ExtendedKey(scan::kEnd));
      case KEY_PPAGE: case KEY_A3: return Key(ExtendedKey(scan::kPgUp));
      case KEY_NPAGE: case KEY_C3: return Key(ExtendedKey(scan::kPgDn));
      case KEY_IC: return Key(ExtendedKey(scan::kIns));
      case KEY_DC: return Key(ExtendedKey(scan::kDel));
      case KEY_B2: return Key(ExtendedKey(76));
      case KEY_BACKSPACE: return Key(CharKey(8));
      case KEY_ENTER: return Key(CharKey(13));
      default:
        if (code >= unsigned(KEY_F(1)) && code <= unsigned(KEY_F(12)))
          return Key(ExtendedKey(scan::F(static_cast<int>(code - KEY_F0))));
        // F13 gives 84 and F22 gives 93; a higher function key falls through to the 0 below.
        if (code >= unsigned(KEY_F(13)) && code <= unsigned(KEY_F(22)))
          return Key(ExtendedKey(static_cast<std::uint8_t>(84 + code - KEY_F(13))));
        return Key(ExtendedKey(0));  // a key the program has no name for
    }
  }
  // Enter may arrive as line feed or carriage return, depending on the terminal's modes, so Ctrl+J
  // also counts as Enter.
  if (code == 10 || code == 13) return Key(CharKey(13));
  if (code == 127 || code == 8) return Key(CharKey(8));
  if (code < 32) return Key(CharKey(static_cast<std::uint8_t>(code)));
  // A character whose CP866 byte lies below 32 is refused, because it would otherwise pass for a
  // control key.
  if (const auto c = UnicodeToCp866(static_cast<char32_t>(code)); c && *c >= 32) return Key(CharKey(*c));
  return {DecodedKey::Kind::Refused, {}};
}

// The array is static, so the returned span stays valid. An octal escape takes at most three
// digits, so "\0331" is Esc followed by the character 1.
std::span<const ExtraKeySequence> ExtraKeySequences() {
  static const ExtraKeySequence keys[] = {
      {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
      {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},  {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},  {"\033[1P", KEY_F(1)},  {"\033[1Q", KEY_F(2)},  {"\033[1R", KEY_F(3)},
      {"\033[1S", KEY_F(4)},  {"\033[21~", KEY_F(10)}, {"\0331", KEY_F(1)},   {"\0332", KEY_F(2)},
      {"\0333", KEY_F(3)},    {"\0330", KEY_F(10)},   {"\033[H", KEY_HOME},   {"\033[F", KEY_END},
      {"\033OH", KEY_HOME},   {"\033OF", KEY_END},    {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},
      {"\033[7~", KEY_HOME},  {"\033[8~", KEY_END},   {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},
      {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
      {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
  };
  return keys;
}

}  // namespace vand
