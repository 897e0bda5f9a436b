#pragma once
// Plain files of the current directory, through the system calls. Every operation
// reports the system's error number (0 for success) and throws nothing; the program's
// checked file helpers (errors/file_io.h) turn those into run-time errors.

#include <cstddef>
#include <string>
#include <string_view>

namespace vand::sys {

class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Adopt(int fd);
  int Close();  // the error of closing, 0 when none

 private:
  int fd_ = -1;
};

enum class WriteMode { Replace, Append, CreateNew };

int OpenForReading(const std::string& path, FileHandle& out);  // a directory gives EISDIR
int OpenForWriting(const std::string& path, WriteMode mode, FileHandle& out);
// Bytes read (0 at the end), or -1 with err set.
long ReadSome(FileHandle& file, char* buffer, std::size_t size, int& err);
long ReadAt(FileHandle& file, long long offset, char* buffer, std::size_t size, int& err);
int WriteAll(FileHandle& file, std::string_view bytes);
int SyncFile(FileHandle& file);
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
bool Exists(const std::string& path);
int ProcessId();

}  // namespace vand::sys
