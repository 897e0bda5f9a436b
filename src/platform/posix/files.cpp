#include "platform/files.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/shared/save_policy.h"
#include "platform/unix/unix_files.h"
#include "text/cp866.h"

namespace vand::sys {

// What a sync is refused with is the system's own reason.
int SyncRefused(int err) { return err; }

namespace {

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

class PosixInPlace final : public UnixInPlace {
 public:
  using UnixInPlace::UnixInPlace;
  int Reserve(long long size) override {
    if (size == 0) return 0;
    const int err = ::posix_fallocate(file_.Fd(), 0, static_cast<off_t>(size));
    return err == EOPNOTSUPP || err == EINVAL ? 0 : err;
  }
};

class PosixFolder final : public UnixFolder {
 public:
  using UnixFolder::UnixFolder;

  int Rename(const std::string& from, const std::string& to, bool replacing) override {
    if (::renameat(Fd(), from.c_str(), Fd(), to.c_str()) != 0) {
      const int err = errno;
      // A sticky folder refuses to rename over another's file that may be written.
      return replacing && (err == EPERM || err == EACCES) ? kOnlyInPlace : err;
    }
    ::fsync(Fd());  // best effort: the rename is done either way
    return 0;
  }

 private:
  std::unique_ptr<InPlaceFile> InPlace(FileHandle file, const std::string&) override {
    return std::make_unique<PosixInPlace>(std::move(file));
  }

  // Owner and group only where the process may give them; the mode after them, since a
  // change of owner may clear the set-id bits; the attributes and the ACL last. What
  // cannot be carried over stays where it is: the file is written in place.
  int TakeAttributes(const std::string& like, int to) override {
    struct stat old{};
    if (::fstatat(Fd(), like.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (::fchown(to, old.st_uid, old.st_gid) != 0) {
      // Another owner it cannot give; the mode is kept all the same.
    }
    if (::fchmod(to, old.st_mode & 07777) != 0) return errno;
    return CopyAttributes(Fd(), like, to) == 0 ? 0 : kOnlyInPlace;
  }
};

class PosixSaveMachine final : public UnixSaveMachine {
 public:
  bool ProcessAlive(long long pid) override {
    return pid <= INT_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
  }

 private:
  std::unique_ptr<SaveFolder> Folder(FileHandle directory) override {
    return std::make_unique<PosixFolder>(std::move(directory));
  }
};

}  // namespace

SaveMachine& MachineSaveFiles() {
  static PosixSaveMachine machine;
  return machine;
}

namespace {

// The character set of the program's locale, which it takes from the user's at start
// (the screen's set, platform/terminal/terminal_setup); none for UTF-8 and for the plain
// C locale, which names no set.
std::optional<std::string> LocaleCharacterSet() {
  const std::string set = ::nl_langinfo(CODESET);
  if (set == "UTF-8" || set == "ANSI_X3.4-1968") return std::nullopt;
  return set;
}

std::optional<std::string> Converted(const std::string& utf8, const std::string& set) {
  const iconv_t cd = ::iconv_open(set.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;  // a set iconv does not know: as the screen, UTF-8
  std::string in = utf8;
  std::string out(utf8.size() * 4 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size(), toLeft = out.size();
  const std::size_t done = ::iconv(cd, &from, &fromLeft, &to, &toLeft);
  ::iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || done > 0) return std::nullopt;  // a character the set lacks
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace

std::optional<std::string> TypedFileName(std::string_view cp866) {
  const std::string utf8 = Cp866TextToUtf8(cp866);
  const std::optional<std::string> set = LocaleCharacterSet();
  return set ? Converted(utf8, *set) : utf8;
}

}  // namespace vand::sys
