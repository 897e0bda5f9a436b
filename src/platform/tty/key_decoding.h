#pragma once
// Keys as the terminal sends them, turned into CP866 characters and DOS scan codes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace vand {

// A character the keyboard sent (a Unicode code point) as a key: Enter, Backspace and the
// control characters as DOS has them, the rest in CP866; nullopt for a character CP866
// lacks.
std::optional<TermKey> CharacterKey(char32_t c);

// The keys a terminal type names in its terminfo entry (kcuu1, kf1 and the rest), each
// with the key it is.
struct NamedKey {
  const char* capability;
  TermKey key;
};
std::span<const NamedKey> TerminfoKeys();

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
// F4, Alt+digit for the function keys a terminal keeps for itself), with their keys.
struct ExtraKeySequence {
  const char* bytes;
  TermKey key;
};
std::span<const ExtraKeySequence> ExtraKeySequences();

// A key's bytes and the key they are.
struct KeySequence {
  std::string bytes;
  TermKey key;
};

// Turns what the keyboard sends into keys, taking as many bytes at a time as a read gives:
// the terminal's key sequences (longest first), characters in the locale's own set, an Esc
// alone, and escape sequences that are no key of the program, each read whole.
class KeyBytes {
 public:
  // Only sequences that begin with Esc are looked for; the first of two with the same
  // bytes wins.
  explicit KeyBytes(std::vector<KeySequence> sequences);

  void Add(std::string_view bytes) { pending_ += bytes; }
  bool Empty() const { return pending_.empty(); }

  struct Step {
    // Key: a key. Bell: something that is no key, to be answered with a beep. Skip: a
    // terminal's reply, passed over. NeedMore: the bytes so far may be the start of a
    // longer sequence, whose rest is due within `wait`. Nothing: no bytes at all.
    enum class Kind { Nothing, Key, Bell, Skip, NeedMore };
    Kind kind = Kind::Nothing;
    TermKey key{};
    std::chrono::milliseconds wait{};
  };
  // What the next bytes amount to; `late`: the rest of a started sequence did not come
  // within its wait, so what there is stands as it is.
  Step Next(bool late);

  // How long an Esc waits for the rest of a key, and a started sequence for its end.
  static constexpr std::chrono::milliseconds kEscapeWait{25};
  static constexpr std::chrono::milliseconds kSequenceWait{100};

 private:
  Step Escape(bool late);
  Step Character(bool late);
  Step Take(std::size_t n, Step step);
  std::vector<KeySequence> sequences_;
  std::string pending_;
};

}  // namespace vand
