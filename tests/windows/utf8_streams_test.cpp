// The program's UTF-8 at the edges of Windows: UTF-16 turned into UTF-8 character for
// character, with no "best fit" on the way.

#include "platform/windows/utf8_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vand::test {
namespace {

TEST(Utf8Streams, ArgumentsAreTurnedIntoUtf8AsTheyAre) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"--help", "--help"},
      {L"\xFF0D\xFF0D\xFF48", "\xEF\xBC\x8D\xEF\xBC\x8D\xEF\xBD\x88"},  // full-width "--h"
      {L"\x0432\x0437\x0434\x043E\x0440", "вздор"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},  // a pair of surrogates: one character
      {L"a\xD800" L"b", "a\xEF\xBF\xBD" "b"},    // a lone surrogate
      {L"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::Utf8FromWide(c.wide), c.utf8);
    if (c.wide.find(L'\xD800') == std::wstring::npos) {
      EXPECT_EQ(win::WideFromUtf8(c.utf8), c.wide);
    }
  }
  wchar_t program[] = L"vandorisema.exe", first[] = L"--dose", second[] = L"\xFF11\xFF13";
  wchar_t* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(win::Utf8Arguments(3, argv), (std::vector<std::string>{"--dose", "\xEF\xBC\x91\xEF\xBC\x93"}));
}

}  // namespace
}  // namespace vand::test
