#pragma once
// Every file the program opens, through the system calls. Operations report the system's
// error number (0 for success); the program's checked file helpers (errors/file_io.h) turn
// those into run-time errors. Only regular files are read and written, and a character
// device where writing to it is the point (a save to /dev/null or to a printer); nothing
// ever waits on a pipe. An interrupted call is repeated, unless a stop signal (Ctrl+C,
// SIGTERM, a hang-up) is pending: then TerminalClosed is thrown, the program's normal way
// out, and nothing else is ever thrown.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vand::sys {

// The error of a file that is of the wrong kind: a pipe, a socket, a device to be read.
// It lies beyond every errno.
inline constexpr int kWrongFileKind = 0x10000;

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

enum class WriteMode { Replace, Append };

int OpenForReading(const std::string& path, FileHandle& out);  // a directory gives EISDIR
int OpenForWriting(const std::string& path, WriteMode mode, FileHandle& out);
// Bytes read (0 at the end), or -1 with err set. Long reads go in chunks and look for a
// stop between them.
long ReadSome(FileHandle& file, char* buffer, std::size_t size, int& err);
long ReadAt(FileHandle& file, long long offset, char* buffer, std::size_t size, int& err);
int WriteAll(FileHandle& file, std::string_view bytes);
int FileSize(FileHandle& file, long long& size);
int SyncFile(FileHandle& file);
int RemoveFile(const std::string& path);

// Puts bytes under a name so that a failure or a stop leaves what was there before: a
// hidden temporary file beside the target, synced and renamed over it, with the old
// file's mode, owner and group. A symbolic link is followed and kept. A file with more
// than one name, or one in a directory the program may not write, is written in place;
// a character device is written straight. Temporary files that an earlier run left
// beside the target are taken away first.
int ReplaceFile(const std::string& path, std::string_view bytes);

// Whether a name is, or reaches through links, one of the given files of the working
// directory: the same file for one that exists, the same resolved path for a new one.
bool ReachesAnyOf(const std::string& path, std::span<const std::string_view> files);

int ProcessId();

}  // namespace vand::sys
