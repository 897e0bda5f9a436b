#pragma once
// Keys as the terminal library reads them, turned into CP866 characters and DOS scan codes.

#include <cstdint>
#include <span>
#include <string>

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

// The bytes that follow an Esc which the terminal library did not take for a key, fed
// one character at a time: an Alt+letter, an escape sequence the program has no key for
// (CSI, SS3, and the strings of OSC, DCS, APC, PM, SOS with their terminators), or one of
// the terminal's replies (device attributes, cursor position, focus, bracketed-paste
// markers, mouse reports), which are no keys at all.
class EscapeSequence {
 public:
  enum class State { Incomplete, Reply, Unknown };
  State Feed(char32_t c);
  // What a sequence cut short amounts to.
  State CutShort() const { return seq_.empty() ? State::Incomplete : State::Unknown; }

 private:
  State Finish() const;
  std::u32string seq_;  // after the Esc
};

// Key sequences that arrive whatever the terminfo entry says (several encodings of F1 to
// F4, Alt+digit for the function keys a terminal keeps for itself), with their key codes.
struct ExtraKeySequence {
  const char* bytes;
  int keyCode;
};
std::span<const ExtraKeySequence> ExtraKeySequences();

}  // namespace vand
