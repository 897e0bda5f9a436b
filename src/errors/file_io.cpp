#include "errors/file_io.h"

#include <cerrno>

#include "errors/run_time_error.h"

namespace vand {

std::int16_t ErrorNumberForErrno(int err, bool creating) {
  switch (err) {
    case ENOENT: return creating ? 76 : 53;
    case ENOTDIR: return 76;
    case EACCES: case EPERM: case EROFS: return 70;
    case ENOSPC: case EFBIG: return 61;
#ifdef EDQUOT  // the Windows C library has no quotas
    case EDQUOT: return 61;
#endif
    case EIO: return 57;
    case EMFILE: case ENFILE: return 67;
    case ENAMETOOLONG: return 64;
    case ENXIO: case ENODEV: return 68;
    case EEXIST: return 58;
    case ENOMEM: return 7;
    case EBADF: return 52;
    case sys::kWrongFileKind: return 54;
    case sys::kOwnFile: return 70;  // the program's own files are kept from any save
    // A file that would be written in place but is too large to keep its old content
    // while that is done.
    case sys::kTooLargeToKeep: return 73;
    // A directory where a file was wanted, a loop of links, a rename across file systems
    // and whatever else the table has no closer row for.
    default: return 75;
  }
}

void ThrowSystemError(int err, bool creating) { throw RunTimeError(ErrorNumberForErrno(err, creating)); }

InputFile::InputFile(const std::string& path) {
  if (const int err = sys::OpenForReading(path, file_)) ThrowSystemError(err);
}

int InputFile::ReadByte() {
  if (next_ == size_) {
    if (atEnd_) return -1;
    int err = 0;
    const long n = sys::ReadSome(file_, buffer_, sizeof buffer_, err);
    if (n < 0) ThrowSystemError(err);
    next_ = 0;
    size_ = static_cast<std::size_t>(n);
    if (n == 0) {
      atEnd_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

std::size_t InputFile::ReadAt(long long offset, char* buffer, std::size_t size) {
  int err = 0;
  const long n = sys::ReadAt(file_, offset, buffer, size, err);
  if (n < 0) ThrowSystemError(err);
  return static_cast<std::size_t>(n);
}

long long InputFile::Size() {
  long long size = 0;
  if (const int err = sys::FileSize(file_, size)) ThrowSystemError(err);
  return size;
}

OutputFile::OutputFile(const std::string& path, sys::WriteMode mode) {
  if (const int err = sys::OpenForWriting(path, mode, file_)) ThrowSystemError(err, true);
}

void OutputFile::Write(std::string_view bytes) {
  if (const int err = sys::WriteAll(file_, bytes)) ThrowSystemError(err);
}

void OutputFile::Close() {
  if (const int err = sys::SyncFile(file_)) ThrowSystemError(err);
  if (const int err = file_.Close()) ThrowSystemError(err);
}

}  // namespace vand
