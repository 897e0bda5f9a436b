#pragma once
// Keys as the terminal library reads them, turned into CP866 characters and DOS scan codes.

#include <cstdint>
#include <span>

#include "platform/terminal.h"

namespace vand {

// What one read of the keyboard amounts to.
struct DecodedKey {
  enum class Kind { Key, Refused, Resize };  // Refused: a character CP866 lacks
  Kind kind = Kind::Key;
  TermKey key{};
  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

// isKeyCode: the read gave a terminal-library key code (KEY_UP and the like), else a
// character (a Unicode code point).
DecodedKey DecodeKey(bool isKeyCode, std::uint32_t code);

// Key sequences that arrive whatever the terminfo entry says (several encodings of F1 to
// F4, Alt+digit for the function keys a terminal keeps for itself), with their key codes.
struct ExtraKeySequence {
  const char* bytes;
  int keyCode;
};
std::span<const ExtraKeySequence> ExtraKeySequences();

}  // namespace vand
