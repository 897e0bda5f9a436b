#include "platform/tty/key_decoding.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncurses.h>

#include <algorithm>
#include <cwchar>

#include "text/cp866.h"

namespace vand {

namespace {

DecodedKey Key(TermKey k) { return {DecodedKey::Kind::Key, k}; }

// ncurses's F13..F22 are Shift+F1..F10, which DOS numbers from 84 on.
constexpr std::uint8_t kShiftF1 = 84;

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
      case KEY_B2: return Key(ExtendedKey(scan::kKeypad5));
      case KEY_BACKSPACE: return Key(CharKey(8));
      case KEY_ENTER: return Key(CharKey(13));
      default:
        if (code >= unsigned(KEY_F(1)) && code <= unsigned(KEY_F(12)))
          return Key(ExtendedKey(scan::F(static_cast<int>(code - KEY_F0))));
        if (code >= unsigned(KEY_F(13)) && code <= unsigned(KEY_F(22)))
          return Key(ExtendedKey(static_cast<std::uint8_t>(kShiftF1 + code - KEY_F(13))));
        return Key(ExtendedKey(0));  // a key the program has no name for
    }
  }
  if (code == 10 || code == 13) return Key(CharKey(13));
  if (code == 127 || code == 8) return Key(CharKey(8));
  if (code < 32) return Key(CharKey(static_cast<std::uint8_t>(code)));
  if (const auto c = UnicodeToCp866(static_cast<char32_t>(code)); c && *c >= 32) return Key(CharKey(*c));
  return {DecodedKey::Kind::Refused, {}};
}

namespace {

constexpr std::size_t kLongestControlSequence = 64;
constexpr std::size_t kLongestControlString = 4096;

bool IsStringIntroducer(char32_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

}  // namespace

EscapeSequence::State EscapeSequence::Feed(char32_t c) {
  if (seq_.empty()) {
    seq_ += c;
    if (c == '[' || c == 'O' || IsStringIntroducer(c)) return State::Incomplete;
    return State::Unknown;  // Alt+letter and the like
  }
  seq_ += c;
  const char32_t kind = seq_.front();
  if (IsStringIntroducer(kind)) {
    // A control string ends with BEL or with the string terminator Esc backslash.
    if (c == 7 || (c == '\\' && seq_.size() >= 3 && seq_[seq_.size() - 2] == 27)) return State::Reply;
    return seq_.size() > kLongestControlString ? State::Unknown : State::Incomplete;
  }
  if (kind == 'O') return State::Unknown;  // SS3 and one character: the known ones are keys already
  // CSI. An old mouse report carries three bytes of its own after "[M".
  if (seq_.size() >= 2 && seq_[1] == 'M') return seq_.size() == 5 ? State::Reply : State::Incomplete;
  if (c >= 0x20 && c <= 0x3f) return seq_.size() > kLongestControlSequence ? State::Unknown : State::Incomplete;
  if (c >= 0x40 && c <= 0x7e) return Finish();
  return State::Unknown;
}

EscapeSequence::State EscapeSequence::Finish() const {
  const std::u32string_view s(seq_);
  const char32_t final = s.back();
  const std::u32string_view params = s.substr(1, s.size() - 2);
  const auto digitsAndSemicolons = [](std::u32string_view p) {
    for (char32_t ch : p)
      if (!((ch >= '0' && ch <= '9') || ch == ';')) return false;
    return true;
  };
  if (s == U"[I" || s == U"[O") return State::Reply;                // focus in, focus out
  if (s == U"[200~" || s == U"[201~") return State::Reply;          // bracketed paste
  if (final == 'c' && !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '='))
    return State::Reply;                                             // device attributes
  if (final == 'R' && params.find(';') != std::u32string_view::npos && digitsAndSemicolons(params))
    return State::Reply;                                             // cursor position
  if ((final == 'M' || final == 'm') && !params.empty() && params[0] == '<') return State::Reply;  // mouse
  if (final == 'y' && params.find('$') != std::u32string_view::npos) return State::Reply;         // mode report
  return State::Unknown;
}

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

KeyBytes::KeyBytes(std::vector<KeySequence> sequences) {
  for (KeySequence& k : sequences) {
    if (k.bytes.size() < 2 || k.bytes[0] != '\033') continue;
    const bool known = std::any_of(sequences_.begin(), sequences_.end(),
                                   [&](const KeySequence& s) { return s.bytes == k.bytes; });
    if (!known) sequences_.push_back(std::move(k));
  }
  std::stable_sort(sequences_.begin(), sequences_.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes.size() > b.bytes.size(); });
}

KeyBytes::Step KeyBytes::Take(std::size_t n, Step step) {
  pending_.erase(0, n);
  return step;
}

KeyBytes::Step KeyBytes::Next(bool late) {
  if (pending_.empty()) return {};
  return pending_[0] == '\033' ? Escape(late) : Character(late);
}

KeyBytes::Step KeyBytes::Escape(bool late) {
  const std::string_view p(pending_);
  const Step esc{Step::Kind::Key, CharKey(27), {}};
  if (p.size() == 1) return late ? Take(1, esc) : Step{Step::Kind::NeedMore, {}, kEscapeWait};
  // A longer key may still be on its way: it is waited for, as long as the bytes so far
  // are its start.
  if (!late)
    for (const KeySequence& k : sequences_)
      if (k.bytes.size() > p.size() && std::string_view(k.bytes).starts_with(p))
        return {Step::Kind::NeedMore, {}, kEscapeWait};
  for (const KeySequence& k : sequences_)  // longest first
    if (p.starts_with(k.bytes)) {
      const DecodedKey d = DecodeKey(true, static_cast<std::uint32_t>(k.keyCode));
      return Take(k.bytes.size(), {Step::Kind::Key, d.key, {}});
    }
  if (p[1] == '\033') return Take(1, esc);  // Esc, then a key of its own
  // Something the program has no key for, or a reply of the terminal: read whole.
  EscapeSequence sequence;
  for (std::size_t i = 1; i < p.size(); ++i) {
    std::size_t length = 1;
    char32_t c = static_cast<unsigned char>(p[i]);
    if (i == 1 && c >= 0x80) {
      // Alt with a letter of the locale's set: the letter is taken whole.
      std::mbstate_t state{};
      wchar_t wc = 0;
      const std::size_t n = std::mbrtowc(&wc, p.data() + i, p.size() - i, &state);
      if (n == static_cast<std::size_t>(-2) && !late) return {Step::Kind::NeedMore, {}, kSequenceWait};
      if (n != static_cast<std::size_t>(-1) && n != static_cast<std::size_t>(-2) && n > 0)
        c = static_cast<char32_t>(wc), length = n;
    }
    switch (sequence.Feed(c)) {
      case EscapeSequence::State::Incomplete: break;
      case EscapeSequence::State::Reply: return Take(i + length, {Step::Kind::Skip, {}, {}});
      case EscapeSequence::State::Unknown: return Take(i + length, {Step::Kind::Bell, {}, {}});
    }
    i += length - 1;
  }
  if (!late) return {Step::Kind::NeedMore, {}, kSequenceWait};
  return Take(p.size(), {Step::Kind::Bell, {}, {}});  // cut short: some key the program does not use
}

KeyBytes::Step KeyBytes::Character(bool late) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t n = std::mbrtowc(&wc, pending_.data(), pending_.size(), &state);
  if (n == static_cast<std::size_t>(-2)) {
    if (!late) return {Step::Kind::NeedMore, {}, kSequenceWait};
    return Take(pending_.size(), {Step::Kind::Bell, {}, {}});
  }
  if (n == static_cast<std::size_t>(-1)) return Take(1, {Step::Kind::Bell, {}, {}});
  const DecodedKey d = DecodeKey(false, n == 0 ? 0u : static_cast<std::uint32_t>(wc));
  const Step step = d.kind == DecodedKey::Kind::Key ? Step{Step::Kind::Key, d.key, {}} : Step{Step::Kind::Bell, {}, {}};
  return Take(n == 0 ? 1 : n, step);
}

}  // namespace vand
