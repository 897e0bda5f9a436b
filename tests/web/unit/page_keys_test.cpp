// Keys of the page as the console model knows them: a keydown's key and code, and the
// characters an on-screen keyboard types.

#include "platform/web/page_keys.h"

#include <gtest/gtest.h>

namespace vand {
namespace {

using Kind = PageKeyResult::Kind;

TEST(PageKeys, KeydownsBecomeDosKeys) {
  constexpr int kCtrl = 1, kAlt = 2, kShift = 4;
  struct Case {
    const char* key;
    const char* code;
    int modifiers;
    Kind kind;
    TermKey want;
  } cases[] = {
      {"F1", "F1", 0, Kind::Key, ExtendedKey(59)},          {"F3", "F3", 0, Kind::Key, ExtendedKey(61)},
      {"F5", "F5", kShift, Kind::Key, ExtendedKey(63)},     {"F10", "F10", 0, Kind::Key, ExtendedKey(68)},
      {"F11", "F11", 0, Kind::Key, ExtendedKey(133)},       {"F12", "F12", 0, Kind::Key, ExtendedKey(134)},
      {"ArrowUp", "ArrowUp", 0, Kind::Key, ExtendedKey(72)}, {"ArrowDown", "Numpad2", 0, Kind::Key, ExtendedKey(80)},
      {"ArrowLeft", "ArrowLeft", 0, Kind::Key, ExtendedKey(75)},
      {"ArrowRight", "ArrowRight", 0, Kind::Key, ExtendedKey(77)},
      {"Home", "Home", 0, Kind::Key, ExtendedKey(71)},      {"End", "Numpad1", 0, Kind::Key, ExtendedKey(79)},
      {"PageUp", "PageUp", 0, Kind::Key, ExtendedKey(73)},  {"PageDown", "PageDown", 0, Kind::Key, ExtendedKey(81)},
      {"Insert", "Insert", 0, Kind::Key, ExtendedKey(82)},  {"Delete", "Delete", 0, Kind::Key, ExtendedKey(83)},
      {"Clear", "Numpad5", 0, Kind::Key, ExtendedKey(76)},
      {"Enter", "Enter", 0, Kind::Key, CharKey(13)},        {"Enter", "NumpadEnter", 0, Kind::Key, CharKey(13)},
      {"Escape", "Escape", 0, Kind::Key, CharKey(27)},      {"Backspace", "Backspace", 0, Kind::Key, CharKey(8)},
      {"Tab", "Tab", 0, Kind::Key, CharKey(9)},             {"c", "KeyC", kCtrl, Kind::Key, CharKey(3)},
      {"с", "KeyC", kCtrl, Kind::Key, CharKey(3)},  // Ctrl with the Russian layout's letter on C
      // Alt+digit stands for the function key the browser may keep for itself, by the
      // key's place, whatever the layout types there.
      {"1", "Digit1", kAlt, Kind::Key, ExtendedKey(59)},    {"2", "Digit2", kAlt, Kind::Key, ExtendedKey(60)},
      {"\"", "Digit2", kAlt | kShift, Kind::Key, ExtendedKey(60)},
      {"3", "Digit3", kAlt, Kind::Key, ExtendedKey(61)},    {"0", "Digit0", kAlt, Kind::Key, ExtendedKey(68)},
      // Characters as typed: Latin, Cyrillic, the decimal comma, the keypad's digits.
      {"a", "KeyA", 0, Kind::Key, CharKey('a')},            {"A", "KeyA", kShift, Kind::Key, CharKey('A')},
      {"ж", "Semicolon", 0, Kind::Key, CharKey(0xA6)},      {"Ё", "Backquote", kShift, Kind::Key, CharKey(0xF0)},
      {"p", "KeyP", 0, Kind::Key, CharKey('p')},            {",", "Comma", 0, Kind::Key, CharKey(',')},
      {",", "NumpadDecimal", 0, Kind::Key, CharKey(',')},   {"7", "Numpad7", 0, Kind::Key, CharKey('7')},
      {" ", "Space", 0, Kind::Key, CharKey(' ')},
      // AltGr arrives as Ctrl+Alt and types its character.
      {"@", "KeyQ", kCtrl | kAlt, Kind::Key, CharKey('@')},
      // A character that code page 866 lacks is refused with a beep.
      {"€", "KeyE", 0, Kind::Refused, {}},                  {"ä", "Quote", 0, Kind::Refused, {}},
      // The browser keeps its own: lone modifiers, other Alt and Ctrl chords, names the
      // program has no key for.
      {"Shift", "ShiftLeft", kShift, Kind::NotOurs, {}},    {"Control", "ControlLeft", kCtrl, Kind::NotOurs, {}},
      {"4", "Digit4", kAlt, Kind::NotOurs, {}},             {"1", "Numpad1", kAlt, Kind::NotOurs, {}},
      {"+", "Equal", kCtrl, Kind::NotOurs, {}},             {"Unidentified", "", 0, Kind::NotOurs, {}},
      {"F13", "F13", 0, Kind::NotOurs, {}},                 {"F0", "", 0, Kind::NotOurs, {}},
      {"Dead", "Quote", 0, Kind::NotOurs, {}},              {"", "", 0, Kind::NotOurs, {}},
  };
  for (const auto& c : cases) {
    const PageKeyResult r = KeyOfPageKey({c.key, c.code, (c.modifiers & kCtrl) != 0, (c.modifiers & kAlt) != 0,
                                          (c.modifiers & kShift) != 0});
    EXPECT_EQ(r.kind, c.kind) << c.key << " " << c.code << " " << c.modifiers;
    if (c.kind == Kind::Key) EXPECT_EQ(r.key, c.want) << c.key << " " << c.code << " " << c.modifiers;
  }
}

}  // namespace
}  // namespace vand
