#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/shared/save_policy.h"
#include "platform/unix/unix_files.h"
#include "platform/web/page_storage.h"
#include "text/cp866.h"

namespace vand::sys {

// A file's sync in the working folder keeps the folder in the browser's storage, whose
// failure is told by the storage's own reason.
int SyncRefused(int err) { return page::StorageError(err); }

namespace {

class PageInPlace final : public UnixInPlace {
 public:
  PageInPlace(FileHandle file, std::string name) : UnixInPlace(std::move(file)), name_(std::move(name)) {}
  // The page's files live in memory until they are kept: there is nothing to reserve.
  int Reserve(long long) override { return 0; }
  int WriteFromStart(std::string_view bytes) override {
    written_ = bytes;
    return UnixInPlace::WriteFromStart(bytes);
  }
  // The sheet written is the save done, as a rename is for a new file; once that has
  // failed, what is written is the old content going back, and it is offered to nobody.
  int Sync() override {
    int err = UnixInPlace::Sync();
    if (err == 0) err = page::KeepFiles();
    if (err != 0) {
      restoring_ = true;
      return err;
    }
    if (written_ && !restoring_) page::OfferDownload(name_, *written_);
    written_.reset();
    return 0;
  }

 private:
  std::string name_;
  std::optional<std::string> written_;
  bool restoring_ = false;
};

class PageFolder final : public UnixFolder {
 public:
  using UnixFolder::UnixFolder;

  // The name taken is the save done: the folder is kept in the browser's storage, and
  // the sheet offered as a download.
  int Rename(const std::string& from, const std::string& to, bool) override {
    if (::renameat(Fd(), from.c_str(), Fd(), to.c_str()) != 0) return errno;
    if (const int err = page::KeepFiles()) return err;
    std::string bytes;
    if (ReadWhole(to, bytes) == 0) page::OfferDownload(to, bytes);
    return 0;
  }

 private:
  std::unique_ptr<InPlaceFile> InPlace(FileHandle file, const std::string& name) override {
    return std::make_unique<PageInPlace>(std::move(file), name);
  }

  int ReadWhole(const std::string& name, std::string& bytes) {
    int fd = -1;
    if (const int err = OpenChecked(Fd(), name, O_RDONLY, 0, fd)) return err;
    FileHandle file;
    file.Adopt(fd);
    long long size = 0;
    if (const int err = FileSize(file, size)) return err;
    return ReadFromStart(file, size, bytes);
  }

  // The page's file system keeps a mode and nothing else of a file's attributes.
  int TakeAttributes(const std::string& like, int to) override {
    struct stat old{};
    if (::fstatat(Fd(), like.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return ::fchmod(to, old.st_mode & 07777) == 0 ? 0 : errno;
  }
};

class PageSaveMachine final : public UnixSaveMachine {
 public:
  // One program runs in a page's file system at a time: its own temporaries are the only
  // ones alive.
  bool ProcessAlive(long long pid) override { return pid == ::getpid(); }

 private:
  std::unique_ptr<SaveFolder> Folder(FileHandle directory) override {
    return std::make_unique<PageFolder>(std::move(directory));
  }
};

}  // namespace

SaveMachine& MachineSaveFiles() {
  static PageSaveMachine machine;
  return machine;
}

// The page's file system spells names in UTF-8.
std::optional<std::string> TypedFileName(std::string_view cp866) { return Cp866TextToUtf8(cp866); }

}  // namespace vand::sys
