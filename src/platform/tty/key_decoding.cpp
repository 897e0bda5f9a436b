#include "platform/tty/key_decoding.h"

#include <algorithm>
#include <cwchar>

#include "text/cp866.h"

namespace vand {

std::optional<TermKey> CharacterKey(char32_t c) {
  if (c == 10 || c == 13) return CharKey(13);
  if (c == 127 || c == 8) return CharKey(8);
  if (c < 32) return CharKey(static_cast<std::uint8_t>(c));
  if (const auto code = UnicodeToCp866(c); code && *code >= 32) return CharKey(*code);
  return std::nullopt;
}

namespace {

constexpr TermKey Ext(std::uint8_t scanCode) { return ExtendedKey(scanCode); }
constexpr TermKey F(int n) { return ExtendedKey(scan::F(n)); }
// Shift+F1..F10, which terminfo names kf13..kf22, DOS numbers from 84 on.
constexpr TermKey ShiftF(int n) { return ExtendedKey(static_cast<std::uint8_t>(83 + n)); }

}  // namespace

std::span<const NamedKey> TerminfoKeys() {
  static constexpr NamedKey keys[] = {
      {"kcuu1", Ext(scan::kUp)},    {"kcud1", Ext(scan::kDown)}, {"kcub1", Ext(scan::kLeft)},
      {"kcuf1", Ext(scan::kRight)}, {"khome", Ext(scan::kHome)}, {"kend", Ext(scan::kEnd)},
      {"kpp", Ext(scan::kPgUp)},    {"knp", Ext(scan::kPgDn)},   {"kich1", Ext(scan::kIns)},
      {"kdch1", Ext(scan::kDel)},   {"kb2", Ext(scan::kKeypad5)}, {"ka1", Ext(scan::kHome)},
      {"ka3", Ext(scan::kPgUp)},    {"kc1", Ext(scan::kEnd)},    {"kc3", Ext(scan::kPgDn)},
      {"kbs", CharKey(8)},          {"kent", CharKey(13)},
      {"kf1", F(1)},       {"kf2", F(2)},       {"kf3", F(3)},       {"kf4", F(4)},
      {"kf5", F(5)},       {"kf6", F(6)},       {"kf7", F(7)},       {"kf8", F(8)},
      {"kf9", F(9)},       {"kf10", F(10)},     {"kf11", F(11)},     {"kf12", F(12)},
      {"kf13", ShiftF(1)}, {"kf14", ShiftF(2)}, {"kf15", ShiftF(3)}, {"kf16", ShiftF(4)},
      {"kf17", ShiftF(5)}, {"kf18", ShiftF(6)}, {"kf19", ShiftF(7)}, {"kf20", ShiftF(8)},
      {"kf21", ShiftF(9)}, {"kf22", ShiftF(10)},
  };
  return keys;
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
  static constexpr ExtraKeySequence keys[] = {
      {"\033OP", F(1)}, {"\033OQ", F(2)}, {"\033OR", F(3)},
      {"\033OS", F(4)}, {"\033[11~", F(1)}, {"\033[12~", F(2)},
      {"\033[13~", F(3)}, {"\033[14~", F(4)}, {"\033[[A", F(1)},
      {"\033[[B", F(2)}, {"\033[[C", F(3)}, {"\033[[D", F(4)},
      {"\033[[E", F(5)}, {"\033[1P", F(1)}, {"\033[1Q", F(2)},
      {"\033[1R", F(3)}, {"\033[1S", F(4)}, {"\033[21~", F(10)},
      {"\0331", F(1)}, {"\0332", F(2)}, {"\0333", F(3)},
      {"\0330", F(10)}, {"\033[H", Ext(scan::kHome)}, {"\033[F", Ext(scan::kEnd)},
      {"\033OH", Ext(scan::kHome)}, {"\033OF", Ext(scan::kEnd)}, {"\033[1~", Ext(scan::kHome)},
      {"\033[4~", Ext(scan::kEnd)}, {"\033[7~", Ext(scan::kHome)}, {"\033[8~", Ext(scan::kEnd)},
      {"\033[A", Ext(scan::kUp)}, {"\033[B", Ext(scan::kDown)}, {"\033[C", Ext(scan::kRight)},
      {"\033[D", Ext(scan::kLeft)}, {"\033OA", Ext(scan::kUp)}, {"\033OB", Ext(scan::kDown)},
      {"\033OC", Ext(scan::kRight)}, {"\033OD", Ext(scan::kLeft)}, {"\033[5~", Ext(scan::kPgUp)},
      {"\033[6~", Ext(scan::kPgDn)}, {"\033[2~", Ext(scan::kIns)}, {"\033[3~", Ext(scan::kDel)},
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
    if (p.starts_with(k.bytes)) return Take(k.bytes.size(), {Step::Kind::Key, k.key, {}});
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
  const std::optional<TermKey> key = CharacterKey(n == 0 ? 0 : static_cast<char32_t>(wc));
  const Step step = key ? Step{Step::Kind::Key, *key, {}} : Step{Step::Kind::Bell, {}, {}};
  return Take(n == 0 ? 1 : n, step);
}

}  // namespace vand
