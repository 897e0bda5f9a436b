#pragma once
// The program's UTF-8 at the edges of Windows: the arguments come as UTF-16 and are turned
// into UTF-8 once, never through the ANSI code page (whose "best fit" would make ASCII of
// full-width letters and question marks of Cyrillic); a message for a person goes to a
// console as UTF-16 and to a file or a pipe as UTF-8.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vand::win {

// A character that UTF-16 cannot carry (a lone surrogate) becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);

// The arguments after the program's name, as wmain receives them.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// Writes a UTF-8 text whole on stdout or stderr; false, with errno telling why, when it
// did not go out whole.
bool WriteForPerson(std::string_view utf8, std::FILE* stream);

}  // namespace vand::win
