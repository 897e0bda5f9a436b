#pragma once
// File names between the program's CP866 and the UTF-16 of the Windows file system.

#include <optional>
#include <string>
#include <string_view>

namespace vand::win {

// A CP866 name as Windows spells it: each code its character, "/" as "\".
std::wstring WideName(std::string_view cp866);
// A UTF-16 name back in CP866, nullopt when it holds a character the code page lacks.
std::optional<std::string> Cp866Name(std::wstring_view wide);
// A UTF-16 name in UTF-8.
std::string Utf8Name(std::wstring_view wide);

}  // namespace vand::win
