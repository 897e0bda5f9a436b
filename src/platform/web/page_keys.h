#pragma once
// A key pressed on the page as the console model knows it: a keydown's key and code to
// DOS scan codes or control characters, and the text a keyboard types (a keydown's one
// character, or what an on-screen keyboard inserts) through the code page table.

#include <optional>
#include <string_view>

#include "platform/terminal.h"

namespace vand {

// What a keydown event tells (a character typed by an on-screen keyboard comes as its
// `key` alone): its `key` (the character or the key's name: "F1",
// "ArrowUp", "ж", ","), its `code` (the key's place: "Digit1", "Numpad8") and the
// modifiers held.
struct PageKey {
  std::string_view key, code;
  bool ctrl = false, alt = false, shift = false;
};

// What became of a keydown: a key for the console, a character the code page lacks
// (refused with a beep), or nothing of the program's (a lone modifier, a key of the
// browser's own), which the page lets the browser have.
struct PageKeyResult {
  enum class Kind { Key, Refused, NotOurs } kind = Kind::NotOurs;
  TermKey key{};
};
PageKeyResult KeyOfPageKey(const PageKey& event);

}  // namespace vand
