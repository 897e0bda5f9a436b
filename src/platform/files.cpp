#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/terminal.h"

namespace vand::sys {

namespace {

// A long read or write goes in pieces of this size, so that a stop is seen between them.
constexpr std::size_t kChunk = 1 << 16;
constexpr int kMaxLinkHops = 40;

void ThrowIfStopped() {
  if (const int sig = PendingStopSignal()) throw TerminalClosed(sig);
}

// An interrupted call is repeated, unless the interruption was a stop.
bool Interrupted(int err) {
  if (err != EINTR) return false;
  ThrowIfStopped();
  return true;
}

int OpenChecked(const std::string& path, int flags, mode_t mode, int& fd) {
  for (;;) {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd >= 0) return 0;
    if (!Interrupted(errno)) return errno;
  }
}

// Opens without waiting on a pipe, refuses what is not a file of the allowed kinds, and
// then lets the file block as files do.
int OpenFile(const std::string& path, int flags, mode_t mode, bool deviceAllowed, FileHandle& out) {
  int fd = -1;
  if (const int err = OpenChecked(path, flags, mode, fd)) {
    // A pipe without a reader, or a socket, refuses a writer with ENXIO.
    struct stat st{};
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
      return kWrongFileKind;
    return err;
  }
  FileHandle file;
  file.Adopt(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode) && !(deviceAllowed && S_ISCHR(st.st_mode))) return kWrongFileKind;
  // A terminal is a device, but the sheet written there would only garble a screen,
  // perhaps the program's own.
  if (S_ISCHR(st.st_mode) && ::isatty(fd)) return kWrongFileKind;
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return errno;
  out = std::move(file);
  return 0;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The name a path finally stands for once its symbolic links are followed: an existing
// file that is no link, or the name of a file not yet there.
int FollowLinks(const std::string& path, std::string& target) {
  std::string p = path;
  for (int hops = 0;; ++hops) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target = p;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = p;
      return 0;
    }
    if (hops == kMaxLinkHops) return ELOOP;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) return errno;
    const std::string link(buffer, static_cast<std::size_t>(n));
    p = link.front() == '/' ? link : Join(DirectoryOf(p), link);
  }
}

// "name" becomes ".name.~<process>-<attempt>".
std::string TemporaryPrefix(const std::string& target) { return "." + BaseOf(target) + ".~"; }

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A temporary file of this naming whose process is gone was left by a run that was
// killed before it could clean up.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string dirName = DirectoryOf(target);
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = ::opendir(dirName.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !IsDigits(rest.substr(0, dash)) || !IsDigits(rest.substr(dash + 1)))
      continue;
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    if (pid != ::getpid() && pid > 0 && pid <= INT_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
      continue;  // another run may be writing it now
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

int WriteSyncClose(FileHandle& file, std::string_view bytes) {
  if (const int err = WriteAll(file, bytes)) return err;
  if (const int err = SyncFile(file)) return err;
  return file.Close();
}

// Truncate, write, sync: for a file whose every name must keep seeing the sheet, or one
// whose directory may not be written.
int WriteInPlace(const std::string& target, std::string_view bytes) {
  FileHandle file;
  if (const int err = OpenFile(target, O_WRONLY, 0, false, file)) return err;
  if (::ftruncate(file.Fd(), 0) != 0) return errno;
  return WriteSyncClose(file, bytes);
}

void SyncDirectory(const std::string& dirName) {
  const int fd = ::open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done either way
  ::close(fd);
}

}  // namespace

FileHandle::~FileHandle() { Close(); }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void FileHandle::Adopt(int fd) {
  Close();
  fd_ = fd;
}

int FileHandle::Close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_);
  fd_ = -1;
  // An interrupted close has closed the descriptor all the same.
  return r == 0 || errno == EINTR ? 0 : errno;
}

int OpenForReading(const std::string& path, FileHandle& out) { return OpenFile(path, O_RDONLY, 0, false, out); }

int OpenForWriting(const std::string& path, WriteMode mode, FileHandle& out) {
  const int flags = O_WRONLY | O_CREAT | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
  return OpenFile(path, flags, 0666, true, out);
}

long ReadSome(FileHandle& file, char* buffer, std::size_t size, int& err) {
  if (size > kChunk) size = kChunk;
  for (;;) {
    ThrowIfStopped();
    const ssize_t n = ::read(file.Fd(), buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (Interrupted(errno)) continue;
    err = errno;
    return -1;
  }
}

long ReadAt(FileHandle& file, long long offset, char* buffer, std::size_t size, int& err) {
  std::size_t done = 0;
  while (done < size) {
    ThrowIfStopped();
    const std::size_t piece = size - done < kChunk ? size - done : kChunk;
    const ssize_t n = ::pread(file.Fd(), buffer + done, piece, static_cast<off_t>(offset + done));
    if (n == 0) break;
    if (n < 0) {
      if (Interrupted(errno)) continue;
      err = errno;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

int WriteAll(FileHandle& file, std::string_view bytes) {
  while (!bytes.empty()) {
    ThrowIfStopped();
    const std::size_t piece = bytes.size() < kChunk ? bytes.size() : kChunk;
    const ssize_t n = ::write(file.Fd(), bytes.data(), piece);
    if (n < 0) {
      if (Interrupted(errno)) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int FileSize(FileHandle& file, long long& size) {
  struct stat st{};
  if (::fstat(file.Fd(), &st) != 0) return errno;
  size = static_cast<long long>(st.st_size);
  return 0;
}

int SyncFile(FileHandle& file) {
  for (;;) {
    if (::fsync(file.Fd()) == 0) return 0;
    if (Interrupted(errno)) continue;
    // Devices cannot be synced; that is no failure of the write.
    if (errno == EINVAL || errno == EROFS) return 0;
    return errno;
  }
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string target;
  if (const int err = FollowLinks(path, target)) return err;
  struct stat old{};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (S_ISCHR(old.st_mode)) {
      // A device takes the sheet as it is; there is nothing to replace.
      FileHandle device;
      if (const int err = OpenFile(target, O_WRONLY, 0, true, device)) return err;
      return WriteSyncClose(device, bytes);
    }
    if (!S_ISREG(old.st_mode)) return kWrongFileKind;
    if (old.st_nlink > 1) return WriteInPlace(target, bytes);
  }

  RemoveStaleTemporaries(target);
  const std::string dirName = DirectoryOf(target);
  const std::string prefix = Join(dirName, TemporaryPrefix(target)) + std::to_string(::getpid()) + "-";
  std::string temporary;
  FileHandle file;
  for (int attempt = 0;; ++attempt) {
    temporary = prefix + std::to_string(attempt);
    int fd = -1;
    // A new file gets the usual mode through the umask; a replacement starts private and
    // takes the old file's mode below.
    const int err = OpenChecked(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, exists ? 0600 : 0666, fd);
    if (err == 0) {
      file.Adopt(fd);
      break;
    }
    if (err == EEXIST && attempt < 100) continue;
    // A directory that may not be written can still hold a file that may.
    if (exists && (err == EACCES || err == EPERM)) return WriteInPlace(target, bytes);
    return err;
  }
  struct RemoveUnlessRenamed {
    const std::string& name;
    bool renamed = false;
    ~RemoveUnlessRenamed() {
      if (!renamed) ::unlink(name.c_str());
    }
  } guard{temporary};
  const int fl = ::fcntl(file.Fd(), F_GETFL);
  if (fl < 0 || ::fcntl(file.Fd(), F_SETFL, fl & ~O_NONBLOCK) != 0) return errno;
  if (exists) {
    // Owner and group only where the process may give them; the mode after them, since
    // a change of owner may clear the set-id bits.
    if (::fchown(file.Fd(), old.st_uid, old.st_gid) != 0) {
      // Another owner it cannot give; the mode is kept all the same.
    }
    if (::fchmod(file.Fd(), old.st_mode & 07777) != 0) return errno;
  }
  if (const int err = WriteSyncClose(file, bytes)) return err;
  ThrowIfStopped();
  if (::rename(temporary.c_str(), target.c_str()) != 0) return errno;
  guard.renamed = true;
  SyncDirectory(dirName);
  return 0;
}

bool ReachesAnyOf(const std::string& path, std::span<const std::string_view> files) {
  std::string target;
  if (FollowLinks(path, target) != 0) return false;  // the save itself explains that
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) {
    for (std::string_view name : files) {
      struct stat own{};
      if (::stat(std::string(name).c_str(), &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino)
        return true;
    }
    return false;
  }
  char* dir = ::realpath(DirectoryOf(target).c_str(), nullptr);
  char* here = ::realpath(".", nullptr);
  bool same = false;
  if (dir != nullptr && here != nullptr) {
    const std::string resolved = Join(dir, BaseOf(target));
    for (std::string_view name : files)
      if (resolved == Join(here, std::string(name))) same = true;
  }
  std::free(dir);
  std::free(here);
  return same;
}

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace vand::sys
