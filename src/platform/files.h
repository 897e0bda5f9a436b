#pragma once
// Every file the program opens, through the system calls. Operations report the system's
// error number (0 for success); the program's checked file helpers (errors/file_io.h) turn
// those into run-time errors. Only regular files are read and written, and a character
// device where writing to it is the point (a report appended to /dev/null); nothing ever
// waits on a pipe. An interrupted call is repeated, unless a stop signal (Ctrl+C,
// SIGTERM, a hang-up) is pending: then StopRequested is thrown, the program's normal way
// out, and nothing else is ever thrown.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vand::sys {

// The error of a file that is of the wrong kind: a pipe, a socket, a device to be read.
// It lies beyond every errno.
inline constexpr int kWrongFileKind = 0x10000;

// One open descriptor, closed when the holder goes; only closing is the machine's own.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) Adopt(std::exchange(other.fd_, -1));
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Adopt(int fd) {
    Close();
    fd_ = fd;
  }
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

// Error of a save name that reaches one of the program's own files at the moment of
// writing, and of a file to be written in place that is too large to keep a copy of.
inline constexpr int kOwnFile = 0x10001;
inline constexpr int kTooLargeToKeep = 0x10002;
inline constexpr std::size_t kInPlaceLimit = 1 << 20;

// Puts bytes under a name so that a failure or a stop leaves what was there before: a
// hidden temporary file beside the target, synced and renamed over it, with the old
// file's mode, owner, group, extended attributes and ACL. A symbolic link is followed
// and kept. The directory of the target is opened once and every later step works in
// it; just before the rename (or the first byte of a write in place) the name is looked
// at once more, and one that then reaches any of `ownFiles` gives kOwnFile and nothing
// is written. A file with more than one name, one in a directory the program may not
// write, or one that a sticky directory will not let be renamed over is written in
// place: room reserved first, the length set to the sheet's before it is written (a run
// killed midway never leaves the sheet followed by the old end), the old content put
// back if the write fails. What is no
// regular file (a device, a pipe, a socket) gives kWrongFileKind and is not opened.
// Temporary files that an earlier run left in the target's directory, beside any name,
// are taken away first.
// The steps are each machine's; the order of them is platform/shared/save_policy.h.
int ReplaceFile(const std::string& path, std::string_view bytes, std::span<const std::string> ownFiles = {});

// Whether a name is, or reaches through links, one of the given files: the same file
// for one that exists, the same directory and name for one that does not yet.
bool ReachesAnyOf(const std::string& path, std::span<const std::string> files);

// For tests only: called between the last look at the target and the write, where a
// test changes the target to show that the check is made on what is written.
void SetBeforeWriteHook(std::function<void()> hook);

// A name typed on the screen (CP866) as this machine's file system spells it: on a POSIX
// system in the character set of the program's locale, the user's as the screen took it,
// as every other program of that locale writes names (UTF-8 where the locale names none);
// on Windows in UTF-8, which the file layer hands the system as UTF-16, as it does every
// path. Nothing where the set lacks one of its characters.
std::optional<std::string> TypedFileName(std::string_view cp866);

int ProcessId();

}  // namespace vand::sys
