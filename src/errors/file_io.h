#pragma once
// Files as the program uses them: every failure of the machine becomes a run-time error
// with the number of the explanation table.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vand {

// The program's own files: the norms, the help and the crash report. A results sheet
// never goes over one of them, wherever the data lookup finds them.
inline constexpr const char* kNormsFileName = "baza.dat";
inline constexpr const char* kHelpFileName = "valthelp.dat";
inline constexpr const char* kCrashReportFileName = "valt-!!!.err";

// The error number for a system error: always a row of the explanation table, so that a
// file failure is explained and never ends in the crash report. `creating` tells a
// missing directory on the path from a missing file.
std::int16_t ErrorNumberForErrno(int err, bool creating = false);
[[noreturn]] void ThrowSystemError(int err, bool creating = false);

// A file read from its beginning, byte by byte.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  int ReadByte();  // the next byte 0..255, or -1 at the end
  // Reads up to size bytes at offset; fewer at the end of the file.
  std::size_t ReadAt(long long offset, char* buffer, std::size_t size);
  long long Size();  // the length of the file as it is now

 private:
  sys::FileHandle file_;
  char buffer_[4096];
  std::size_t size_ = 0, next_ = 0;
  bool atEnd_ = false;
};

// A file being written; Close reports a failure of the last writes.
class OutputFile {
 public:
  OutputFile(const std::string& path, sys::WriteMode mode);
  void Write(std::string_view bytes);
  void Close();

 private:
  sys::FileHandle file_;
};

}  // namespace vand
