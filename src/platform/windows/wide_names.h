#pragma once
// Paths between the program, which keeps them in UTF-8 on this machine, and the UTF-16 of
// the Windows file system. Only what the screen shows is CP866.

#include <string>
#include <string_view>

namespace vand::win {

// A UTF-8 path as Windows spells it: "/" as "\".
std::wstring WideName(std::string_view utf8);
// A UTF-16 path in UTF-8.
std::string Utf8Name(std::wstring_view wide);

}  // namespace vand::win
