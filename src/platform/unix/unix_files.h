#pragma once
// The file layer of a POSIX file system, which Linux and the page share (emscripten gives
// the page one): the system calls, and the steps of a save over a folder's descriptor.
// Each machine gives what is its own: what a refused sync means, what a file's attributes
// are, how a rename is done and what a write in place does beyond the write.

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/shared/save_policy.h"

namespace vand::sys {

void ThrowIfStopped();
// An interrupted call is repeated, unless the interruption was a stop.
bool Interrupted(int err);
int OpenChecked(int dirFd, const std::string& path, int flags, mode_t mode, int& fd);
// The name a path finally stands for once its symbolic links are followed: an existing
// file that is no link, or the name of a file not yet there.
int FollowLinks(const std::string& path, std::string& target);
int PWriteAll(int fd, std::string_view bytes);
FileIdentity IdentityOf(const struct stat& st, std::string name = {});

// The machine's error for a sync the file system refused with `err`.
int SyncRefused(int err);

// A file written where it stands. Its writes are not broken off by a stop: the old
// content must be able to go back.
class UnixInPlace : public InPlaceFile {
 public:
  explicit UnixInPlace(FileHandle file) : file_(std::move(file)) {}
  int Identity(FileIdentity& id) override;
  int Size(long long& size) override { return FileSize(file_, size); }
  int ReadAll(std::string& bytes, long long size) override { return ReadFromStart(file_, size, bytes); }
  int SetLength(long long size) override;
  int WriteFromStart(std::string_view bytes) override { return PWriteAll(file_.Fd(), bytes); }
  int Sync() override { return SyncFile(file_); }
  int Close() override { return file_.Close(); }

 protected:
  FileHandle file_;
};

// The folder of a save, open: every step works through its descriptor.
class UnixFolder : public SaveFolder {
 public:
  explicit UnixFolder(FileHandle directory) : directory_(std::move(directory)) {}
  int Look(const std::string& name, EntryLook& entry) override;
  int List(std::vector<std::string>& names) override;
  void Remove(const std::string& name) override;
  int WriteNew(const std::string& name, std::string_view bytes, const std::string* like) override;
  int OpenInPlace(const std::string& name, std::unique_ptr<InPlaceFile>& out) override;

 protected:
  int Fd() const { return directory_.Fd(); }
  // The machine's file written in place, under its name in the folder.
  virtual std::unique_ptr<InPlaceFile> InPlace(FileHandle file, const std::string& name) = 0;
  // The old file's attributes, those the machine keeps, onto a new file; kOnlyInPlace
  // where they cannot be carried over and the file is to be written in place.
  virtual int TakeAttributes(const std::string& like, int to) = 0;

 private:
  FileHandle directory_;
};

class UnixSaveMachine : public SaveMachine {
 public:
  int OpenFolder(const std::string& path, std::unique_ptr<SaveFolder>& folder, std::string& name) override;
  int Identify(const std::string& path, FileIdentity& id) override;
  long long ProcessId() override;
  void StopPoint() override { ThrowIfStopped(); }
  std::size_t LongestName() override;

 protected:
  virtual std::unique_ptr<SaveFolder> Folder(FileHandle directory) = 0;
};

}  // namespace vand::sys
