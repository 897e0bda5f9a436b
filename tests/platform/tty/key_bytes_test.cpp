// The keyboard's bytes as one read brings them: each key found whole, however many came
// together, and what is no key read whole too.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/tty/key_decoding.h"

namespace vand {
namespace {

using Kind = KeyBytes::Step::Kind;

std::vector<KeySequence> Keys() {
  // As an xterm's entry names them in keypad mode, with the extra ones beside.
  std::vector<KeySequence> keys = {{"\033OA", ExtendedKey(scan::kUp)},
                                   {"\033OB", ExtendedKey(scan::kDown)},
                                   {"\033[21~", ExtendedKey(scan::kF10)},
                                   {"\033[6~", ExtendedKey(scan::kPgDn)}};
  for (const auto& k : ExtraKeySequences()) keys.push_back({k.bytes, k.key});
  return keys;
}

// What the bytes amount to, read all at once; a wait for more is answered as if nothing
// more came.
std::string Steps(const std::string& bytes) {
  KeyBytes reader(Keys());
  reader.Add(bytes);
  std::string out;
  for (bool late = false;;) {
    const KeyBytes::Step step = reader.Next(std::exchange(late, false));
    switch (step.kind) {
      case Kind::Nothing: return out;
      case Kind::NeedMore: late = true; out += "…"; continue;
      case Kind::Bell: out += "bell "; continue;
      case Kind::Skip: out += "reply "; continue;
      case Kind::Key:
        out += step.key.extended ? "x" + std::to_string(step.key.code) : "c" + std::to_string(step.key.code);
        out += ' ';
    }
  }
}

TEST(KeyBytes, EachKeyOfAReadIsFoundWhole) {
  const struct {
    const char* what;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"keys of the entry and the extra ones together", "\033OB\033[B\033[6~", "x80 x80 x81 "},
      {"a burst ending with F10", "\033OB\033OB\033OB\033[21~", "x80 x80 x80 x68 "},
      {"a burst ending with Esc", "\033OB\033", "x80 …c27 "},
      {"Esc alone, once nothing more comes", "\033", "…c27 "},
      {"Esc, then a key of its own", "\033\033OA", "c27 x72 "},
      {"Alt+digit", "\0331\0330", "x59 x68 "},
      {"Alt+letter is no key", "\033xq", "bell c113 "},
      {"a terminal's replies", "\033[?64;1;2c\033[25;80R\033]11;rgb:0/0/0\007a", "reply reply reply c97 "},
      {"an unknown sequence, read whole", "\033[1;5A" "b", "bell c98 "},
      {"a sequence cut short", "\033[2", "…bell "},
      {"Backspace and Enter", "\177\r\n", "c8 c13 c13 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Steps(c.bytes), c.want) << c.what;
}

TEST(KeyBytes, AKeySplitAcrossReadsWaitsForItsRest) {
  KeyBytes reader(Keys());
  reader.Add("\033[2");
  const KeyBytes::Step first = reader.Next(false);
  EXPECT_EQ(first.kind, Kind::NeedMore);
  EXPECT_EQ(first.wait, KeyBytes::kEscapeWait);
  reader.Add("1~");
  const KeyBytes::Step key = reader.Next(false);
  ASSERT_EQ(key.kind, Kind::Key);
  EXPECT_EQ(key.key, ExtendedKey(scan::F(10)));
  EXPECT_TRUE(reader.Empty());
}

TEST(KeyBytes, CharactersComeInTheLocalesSet) {
  const std::string old = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  // "Ж" (CP866 0x86) whole, its first byte alone waiting for the second, a stray
  // continuation byte refused.
  EXPECT_EQ(Steps("\xd0\x96"), "c134 ");
  EXPECT_EQ(Steps("\xd0"), "…bell ");
  EXPECT_EQ(Steps("\x96z"), "bell c122 ");
  EXPECT_EQ(Steps("\033\xd0\x96z"), "bell c122 ");  // Alt with a Cyrillic letter, taken whole
  std::setlocale(LC_CTYPE, old.c_str());
}

}  // namespace
}  // namespace vand
