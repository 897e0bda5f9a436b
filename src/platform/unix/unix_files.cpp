#include "platform/unix/unix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/shared/paths.h"
#include "platform/terminal.h"

namespace vand::sys {

namespace {

// A long read or write goes in pieces of this size, so that a stop is seen between them.
constexpr std::size_t kChunk = 1 << 16;
constexpr int kMaxLinkHops = 40;

// Opens without waiting on a pipe, refuses what is not a file of the allowed kinds, and
// then lets the file block as files do.
int OpenFile(int dirFd, const std::string& path, int flags, mode_t mode, bool deviceAllowed, FileHandle& out) {
  int fd = -1;
  if (const int err = OpenChecked(dirFd, path, flags, mode, fd)) {
    // A pipe without a reader, or a socket, refuses a writer with ENXIO.
    struct stat st{};
    if (err == ENXIO && ::fstatat(dirFd, path.c_str(), &st, 0) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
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

int LetBlock(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  return fl >= 0 && ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0 ? 0 : errno;
}

EntryLook::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryLook::Kind::File;
  if (S_ISDIR(mode)) return EntryLook::Kind::Directory;
  if (S_ISLNK(mode)) return EntryLook::Kind::Link;
  return EntryLook::Kind::Other;
}

}  // namespace

void ThrowIfStopped() {
  if (const int sig = PendingStopSignal()) throw StopRequested(sig);
}

bool Interrupted(int err) {
  if (err != EINTR) return false;
  ThrowIfStopped();
  return true;
}

int OpenChecked(int dirFd, const std::string& path, int flags, mode_t mode, int& fd) {
  for (;;) {
    fd = ::openat(dirFd, path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd >= 0) return 0;
    if (!Interrupted(errno)) return errno;
  }
}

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
    p = link.front() == '/' ? link : JoinPath(DirectoryOf(p), link);
  }
}

int FileHandle::Close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_);
  fd_ = -1;
  // An interrupted close has closed the descriptor all the same.
  return r == 0 || errno == EINTR ? 0 : errno;
}

int OpenForReading(const std::string& path, FileHandle& out) { return OpenFile(AT_FDCWD, path, O_RDONLY, 0, false, out); }

int OpenForWriting(const std::string& path, WriteMode mode, FileHandle& out) {
  const int flags = O_WRONLY | O_CREAT | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
  return OpenFile(AT_FDCWD, path, flags, 0666, true, out);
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
    return SyncRefused(errno);
  }
}

int PWriteAll(int fd, std::string_view bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return 0;
}

FileIdentity IdentityOf(const struct stat& st, std::string name) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), std::move(name)};
}

int UnixInPlace::Identity(FileIdentity& id) {
  struct stat st{};
  if (::fstat(file_.Fd(), &st) != 0) return errno;
  id = IdentityOf(st);
  return 0;
}

int UnixInPlace::SetLength(long long size) {
  return ::ftruncate(file_.Fd(), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int UnixFolder::Look(const std::string& name, EntryLook& entry) {
  struct stat st{};
  if (::fstatat(Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    entry = {KindOf(st.st_mode), IdentityOf(st), static_cast<unsigned>(st.st_nlink)};
    return 0;
  }
  if (errno != ENOENT) return errno;
  if (::fstat(Fd(), &st) != 0) return errno;
  entry = {EntryLook::Kind::Absent, IdentityOf(st, name), 1};
  return 0;
}

int UnixFolder::List(std::vector<std::string>& names) {
  const int fd = ::openat(Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return 0;
}

void UnixFolder::Remove(const std::string& name) { ::unlinkat(Fd(), name.c_str(), 0); }

int UnixFolder::WriteNew(const std::string& name, std::string_view bytes, const std::string* like) {
  int fd = -1;
  // A new file gets the usual mode through the umask; a replacement starts private and
  // takes the old file's mode below.
  if (const int err = OpenChecked(Fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, like ? 0600 : 0666, fd))
    // A folder that may not be written can still hold a file that may.
    return like && (err == EACCES || err == EPERM) ? kOnlyInPlace : err;
  FileHandle file;
  file.Adopt(fd);
  struct RemoveUnlessWritten {
    UnixFolder& folder;
    const std::string& name;
    bool written = false;
    ~RemoveUnlessWritten() {
      if (!written) folder.Remove(name);
    }
  } guard{*this, name};
  if (const int err = LetBlock(fd)) return err;
  if (like) {
    if (const int err = TakeAttributes(*like, fd)) return err;
  }
  if (const int err = WriteAll(file, bytes)) return err;
  if (const int err = SyncFile(file)) return err;
  if (const int err = file.Close()) return err;
  guard.written = true;
  return 0;
}

int UnixFolder::OpenInPlace(const std::string& name, std::unique_ptr<InPlaceFile>& out) {
  int fd = -1;
  if (const int err = OpenChecked(Fd(), name, O_RDWR | O_NOFOLLOW, 0, fd)) return err;
  FileHandle file;
  file.Adopt(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kWrongFileKind;
  if (const int err = LetBlock(fd)) return err;
  out = InPlace(std::move(file), name);
  return 0;
}

int UnixSaveMachine::OpenFolder(const std::string& path, std::unique_ptr<SaveFolder>& folder, std::string& name) {
  std::string target;
  if (const int err = FollowLinks(path, target)) return err;
  name = BaseOf(target);
  if (name.empty() || name == "." || name == "..") return EISDIR;
  int fd = -1;
  if (const int err = OpenChecked(AT_FDCWD, DirectoryOf(target), O_RDONLY | O_DIRECTORY, 0, fd)) return err;
  FileHandle directory;
  directory.Adopt(fd);
  folder = Folder(std::move(directory));
  return 0;
}

int UnixSaveMachine::Identify(const std::string& path, FileIdentity& id) {
  std::string target;
  if (const int err = FollowLinks(path, target)) return err;
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) {
    id = IdentityOf(st);
    return 0;
  }
  if (::stat(DirectoryOf(target).c_str(), &st) != 0) return errno;
  id = IdentityOf(st, BaseOf(target));
  return 0;
}

long long UnixSaveMachine::ProcessId() { return ::getpid(); }

std::size_t UnixSaveMachine::LongestName() { return NAME_MAX; }

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace vand::sys
