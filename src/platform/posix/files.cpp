#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/before_write_hook.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace vand::sys {

namespace {

// A long read or write goes in pieces of this size, so that a stop is seen between them.
constexpr std::size_t kChunk = 1 << 16;
constexpr int kMaxLinkHops = 40;

void ThrowIfStopped() {
  if (const int sig = PendingStopSignal()) throw StopRequested(sig);
}

// An interrupted call is repeated, unless the interruption was a stop.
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

int OpenChecked(const std::string& path, int flags, mode_t mode, int& fd) {
  return OpenChecked(AT_FDCWD, path, flags, mode, fd);
}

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
    p = link.front() == '/' ? link : JoinPath(DirectoryOf(p), link);
  }
}

// "name" becomes ".name.~<process>-<attempt>". A long name is cut (on a character's
// edge) so that the temporary name stays within NAME_MAX.
constexpr std::size_t kTemporaryTail = 2 + 10 + 1 + 3;  // ".~", the process, "-", the attempt
std::string TemporaryPrefix(const std::string& base) {
  std::size_t keep = base.size();
  if (1 + keep + kTemporaryTail > NAME_MAX) {
    keep = NAME_MAX - 1 - kTemporaryTail;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + base.substr(0, keep) + ".~";
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A temporary file of this naming whose process is gone was left by a run that was
// killed before it could clean up.
void RemoveStaleTemporaries(int dirFd, const std::string& base) {
  const std::string prefix = TemporaryPrefix(base);
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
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
    ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

int WriteSyncClose(FileHandle& file, std::string_view bytes) {
  if (const int err = WriteAll(file, bytes)) return err;
  if (const int err = SyncFile(file)) return err;
  return file.Close();
}

// The identity of a file for the own-file check: the file itself where it exists, else
// the directory it would be made in and its name there.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;  // empty for an existing file
  bool operator==(const Identity&) const = default;
};

std::vector<Identity> IdentitiesOf(std::span<const std::string> paths) {
  std::vector<Identity> found;
  for (const std::string& path : paths) {
    std::string target;
    if (FollowLinks(path, target) != 0) continue;
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
      found.push_back({st.st_dev, st.st_ino, {}});
    } else if (::stat(DirectoryOf(target).c_str(), &st) == 0) {
      found.push_back({st.st_dev, st.st_ino, BaseOf(target)});
    }
  }
  return found;
}

bool Contains(const std::vector<Identity>& own, const Identity& id) {
  for (const Identity& o : own)
    if (o == id) return true;
  return false;
}

// Whether the entry `base` of the directory is, at this moment, one of the own files.
// `entry` receives what the entry is (not following a link); `exists` whether it is there.
int LookAtEntry(int dirFd, const std::string& base, const std::vector<Identity>& own, struct stat& entry,
                bool& exists, bool& isOwn) {
  exists = ::fstatat(dirFd, base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists) {
    isOwn = Contains(own, {entry.st_dev, entry.st_ino, {}});
  } else {
    struct stat dir{};
    if (::fstat(dirFd, &dir) != 0) return errno;
    isOwn = Contains(own, {dir.st_dev, dir.st_ino, base});
  }
  return 0;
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

// For a file whose every name must keep seeing the sheet, or one whose directory may
// not be written or renamed in: the file itself is written. Room for the sheet is
// reserved first, so that a full disk or a size limit fails before anything changed, and
// the old content is kept to be put back if the write fails all the same.
int WriteInPlace(int dirFd, const std::string& base, std::string_view bytes, const std::vector<Identity>& own,
                 bool& again) {
  int fd = -1;
  for (;;) {
    fd = ::openat(dirFd, base.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) break;
    if (errno == ELOOP) {
      again = true;  // the name has become a link meanwhile: it is looked up anew
      return ELOOP;
    }
    if (!Interrupted(errno)) return errno;
  }
  FileHandle file;
  file.Adopt(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kWrongFileKind;
  if (Contains(own, {st.st_dev, st.st_ino, {}})) return kOwnFile;
  if (st.st_size > static_cast<off_t>(kInPlaceLimit)) return kTooLargeToKeep;
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return errno;
  std::string old(static_cast<std::size_t>(st.st_size), '\0');
  int err = 0;
  const long got = ReadAt(file, 0, old.data(), old.size(), err);
  if (got < 0) return err;
  old.resize(static_cast<std::size_t>(got));
  if (!bytes.empty()) {
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    // A file system that cannot reserve has it tried by the write itself.
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
      ::ftruncate(fd, static_cast<off_t>(old.size()));  // nothing of a partial reservation stays
      return reserved;
    }
  }
  err = PWriteAll(fd, bytes);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0) err = SyncFile(file);
  if (err != 0) {
    // Whatever came of the sheet, the old content goes back.
    PWriteAll(fd, old);
    ::ftruncate(fd, static_cast<off_t>(old.size()));
    ::fsync(fd);
    return err;
  }
  ThrowIfStopped();
  return file.Close();
}

// Extended attributes and the access ACL of the old file onto the temporary one; the
// ACL last, since setting it sets the group bits of the mode from its mask.
int CopyAttributes(int dirFd, const std::string& base, int to) {
  const int from = ::openat(dirFd, base.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (from < 0) return errno == EACCES ? 0 : errno;  // attributes of a file we may not read stay unknown
  FileHandle source;
  source.Adopt(from);
  const ssize_t listed = ::flistxattr(from, nullptr, 0);
  if (listed < 0) return errno == ENOTSUP ? 0 : errno;
  std::vector<char> names(static_cast<std::size_t>(listed) + 1, '\0');
  const ssize_t size = ::flistxattr(from, names.data(), names.size());
  if (size < 0) return errno;
  constexpr std::string_view kAccessAcl = "system.posix_acl_access";
  std::string acl;
  bool haveAcl = false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + i);
    i += name.size() + 1;
    if (name.empty()) continue;
    const ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (length < 0) return errno;
    std::string value(static_cast<std::size_t>(length), '\0');
    const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0) return errno;
    value.resize(static_cast<std::size_t>(got));
    if (name == kAccessAcl) {
      acl = std::move(value);
      haveAcl = true;
      continue;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  if (haveAcl && ::fsetxattr(to, kAccessAcl.data(), acl.data(), acl.size(), 0) != 0) return errno;
  return 0;
}


}  // namespace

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
    return errno;
  }
}

namespace {

// One attempt at a replacement: writes a new file beside the old one and renames it over,
// once the name is seen to be unchanged; where the directory or the file's attributes
// refuse, writes in place. `again` when the name changed under it in a way that asks for
// the lookup to be made anew.
int ReplaceByTemporary(int dirFd, const std::string& base, std::string_view bytes, const std::vector<Identity>& own,
                       bool exists, const struct stat& old, bool& again) {
  bool isOwn = false;
  RemoveStaleTemporaries(dirFd, base);
  const std::string prefix = TemporaryPrefix(base) + std::to_string(::getpid()) + "-";
  std::string temporary;
  FileHandle file;
  for (int attempt = 0;; ++attempt) {
    temporary = prefix + std::to_string(attempt);
    int fd = -1;
    // A new file gets the usual mode through the umask; a replacement starts private and
    // takes the old file's mode below.
    const int err = OpenChecked(dirFd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, exists ? 0600 : 0666, fd);
    if (err == 0) {
      file.Adopt(fd);
      break;
    }
    if (err == EEXIST && attempt < 100) continue;
    // A directory that may not be written can still hold a file that may.
    if (exists && (err == EACCES || err == EPERM)) {
      RunBeforeWriteHook();
      return WriteInPlace(dirFd, base, bytes, own, again);
    }
    return err;
  }
  struct RemoveUnlessRenamed {
    int dirFd;
    const std::string& name;
    bool renamed = false;
    ~RemoveUnlessRenamed() {
      if (!renamed) ::unlinkat(dirFd, name.c_str(), 0);
    }
  } guard{dirFd, temporary};
  const int fl = ::fcntl(file.Fd(), F_GETFL);
  if (fl < 0 || ::fcntl(file.Fd(), F_SETFL, fl & ~O_NONBLOCK) != 0) return errno;
  if (exists) {
    // Owner and group only where the process may give them; the mode after them, since
    // a change of owner may clear the set-id bits; the attributes and the ACL last.
    if (::fchown(file.Fd(), old.st_uid, old.st_gid) != 0) {
      // Another owner it cannot give; the mode is kept all the same.
    }
    if (::fchmod(file.Fd(), old.st_mode & 07777) != 0) return errno;
    if (CopyAttributes(dirFd, base, file.Fd()) != 0) {
      // What cannot be carried over stays where it is: the file is written in place.
      file.Close();
      ::unlinkat(dirFd, temporary.c_str(), 0);
      guard.renamed = true;
      RunBeforeWriteHook();
      return WriteInPlace(dirFd, base, bytes, own, again);
    }
  }
  if (const int err = WriteSyncClose(file, bytes)) return err;
  ThrowIfStopped();
  RunBeforeWriteHook();
  // The name is looked at once more through the directory, just before the rename.
  struct stat now{};
  bool stillThere = false;
  if (const int err = LookAtEntry(dirFd, base, own, now, stillThere, isOwn)) return err;
  if (isOwn) return kOwnFile;
  // A link made under the name may even have the number of the file it took away.
  if (stillThere != exists ||
      (exists && (now.st_dev != old.st_dev || now.st_ino != old.st_ino || (now.st_mode & S_IFMT) != (old.st_mode & S_IFMT)))) {
    again = true;  // another file under the name now: the replacement starts over
    return EEXIST;
  }
  if (::renameat(dirFd, temporary.c_str(), dirFd, base.c_str()) != 0) {
    const int err = errno;
    // A sticky directory refuses to rename over another's file that may be written.
    if (exists && (err == EPERM || err == EACCES)) {
      ::unlinkat(dirFd, temporary.c_str(), 0);
      guard.renamed = true;
      return WriteInPlace(dirFd, base, bytes, own, again);
    }
    return err;
  }
  guard.renamed = true;
  ::fsync(dirFd);  // best effort: the rename is done either way
  return 0;
}

// Looks at what the name holds and chooses the way to write it: a device as it is, a
// file with other links in place, any other by a temporary file.
int ReplaceOnce(const std::string& path, std::string_view bytes, const std::vector<Identity>& own, bool& again) {
  again = false;
  std::string target;
  if (const int err = FollowLinks(path, target)) return err;
  const std::string dirName = DirectoryOf(target);
  const std::string base = BaseOf(target);
  if (base.empty() || base == "." || base == "..") return EISDIR;
  // The directory is opened once: every later step works in this one, whatever its
  // path comes to name meanwhile.
  int dirFd = -1;
  if (const int err = OpenChecked(dirName, O_RDONLY | O_DIRECTORY, 0, dirFd)) return err;
  FileHandle directory;
  directory.Adopt(dirFd);

  struct stat old{};
  bool exists = false, isOwn = false;
  if (const int err = LookAtEntry(dirFd, base, own, old, exists, isOwn)) return err;
  if (isOwn) return kOwnFile;
  if (exists) {
    if (S_ISLNK(old.st_mode)) {
      again = true;  // made a link since it was followed
      return ELOOP;
    }
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (S_ISCHR(old.st_mode)) {
      // A device takes the sheet as it is; there is nothing to replace.
      FileHandle device;
      if (const int err = OpenFile(dirFd, base, O_WRONLY | O_NOFOLLOW, 0, true, device)) return err;
      RunBeforeWriteHook();
      return WriteSyncClose(device, bytes);
    }
    if (!S_ISREG(old.st_mode)) return kWrongFileKind;
    if (old.st_nlink > 1) {
      RunBeforeWriteHook();
      return WriteInPlace(dirFd, base, bytes, own, again);
    }
  }

  return ReplaceByTemporary(dirFd, base, bytes, own, exists, old, again);
}

}  // namespace

int ReplaceFile(const std::string& path, std::string_view bytes, std::span<const std::string> ownFiles) {
  const std::vector<Identity> own = IdentitiesOf(ownFiles);
  for (int round = 0;; ++round) {
    bool again = false;
    const int err = ReplaceOnce(path, bytes, own, again);
    if (!again || round == kMaxLinkHops) return err;
  }
}

bool ReachesAnyOf(const std::string& path, std::span<const std::string> files) {
  std::string target;
  if (FollowLinks(path, target) != 0) return false;  // the save itself explains that
  const std::vector<Identity> own = IdentitiesOf(files);
  const std::vector<Identity> it = IdentitiesOf(std::span<const std::string>(&target, 1));
  return !it.empty() && Contains(own, it.front());
}


int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace vand::sys
