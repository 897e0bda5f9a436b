#pragma once
// Win32 error codes as the error numbers of the C library, so that the program's checked
// file helpers explain a failure on Windows by the same row of the table as on Linux.

#include <cstdint>

namespace vand::win {

int ErrnoForWin32(std::uint32_t win32Error);

}  // namespace vand::win
