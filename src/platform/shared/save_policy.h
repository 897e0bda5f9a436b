#pragma once
// How a sheet is put under a name, the same on every machine: the name is looked at, the
// program's own files and whatever is no regular file are refused, a file with other names
// is written in place, any other by a temporary file beside it that takes the name once the
// name is seen to be unchanged. Each machine gives the few steps below on its own file
// system; this file holds every decision between them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vand::sys {

// Which file a name stands for, comparable between names: the file itself where it
// exists, else the folder it would be made in and its name there (as the machine's file
// system compares names).
struct FileIdentity {
  std::uint64_t volume = 0, index = 0;
  std::string name;  // empty for an existing file
  bool operator==(const FileIdentity&) const = default;
};

// What stands under one name of a folder, the entry itself, a link not followed.
struct EntryLook {
  enum class Kind { Absent, File, Directory, Link, Other };
  Kind kind = Kind::Absent;
  FileIdentity id;     // for Absent, the folder and the name
  unsigned links = 1;  // the names of a File
};

// The error of a step that cannot be done in this folder or on this file, where writing
// the file itself can: a folder that may not be written, attributes that cannot be carried
// to a new file, a rename that the folder refuses. It lies beyond every errno.
inline constexpr int kOnlyInPlace = 0x10010;

// A file opened to be written over where it stands, its link not followed.
class InPlaceFile {
 public:
  virtual ~InPlaceFile() = default;
  virtual int Identity(FileIdentity& id) = 0;
  virtual int Size(long long& size) = 0;
  virtual int ReadAll(std::string& bytes, long long size) = 0;
  // Room for `size` bytes, the length growing to it; a file system that cannot reserve
  // answers 0 and leaves it to the write.
  virtual int Reserve(long long size) = 0;
  virtual int SetLength(long long size) = 0;
  virtual int WriteFromStart(std::string_view bytes) = 0;
  virtual int Sync() = 0;
  virtual int Close() = 0;
};

// The target's folder, held open: every step works in the folder that was looked at,
// whatever its path comes to name meanwhile.
class SaveFolder {
 public:
  virtual ~SaveFolder() = default;
  virtual int Look(const std::string& name, EntryLook& entry) = 0;
  virtual int List(std::vector<std::string>& names) = 0;
  virtual void Remove(const std::string& name) = 0;
  // Makes `name`, which must not exist (EEXIST), with the mode, owner and attributes of
  // the file `like` where one is given; writes, syncs and closes it. Nothing of it stays
  // when it fails. kOnlyInPlace where the folder or those attributes refuse a new file.
  virtual int WriteNew(const std::string& name, std::string_view bytes, const std::string* like) = 0;
  // `from` takes the name `to`: over the file there when `replacing`, else only where the
  // name is still free (EEXIST otherwise). kOnlyInPlace where the old file may be written
  // but not replaced.
  virtual int Rename(const std::string& from, const std::string& to, bool replacing) = 0;
  // kWrongFileKind for what is no regular file, ELOOP for a link.
  virtual int OpenInPlace(const std::string& name, std::unique_ptr<InPlaceFile>& file) = 0;
};

class SaveMachine {
 public:
  virtual ~SaveMachine() = default;
  // Follows the path's links to the name it finally stands for and holds its folder;
  // `name` is the entry in it.
  virtual int OpenFolder(const std::string& path, std::unique_ptr<SaveFolder>& folder, std::string& name) = 0;
  // What a path reaches, its links followed.
  virtual int Identify(const std::string& path, FileIdentity& id) = 0;
  virtual long long ProcessId() = 0;
  // True also for a process the program may not look at.
  virtual bool ProcessAlive(long long pid) = 0;
  // Called once a stop may be acted on; it throws the stop if one is pending.
  virtual void StopPoint() = 0;
  // The longest name the folder holds, in bytes.
  virtual std::size_t LongestName() = 0;
};

// The machine this program runs on; each machine defines it.
SaveMachine& MachineSaveFiles();

// The save itself (sys::ReplaceFile is this on the machine's files).
int SaveSafely(SaveMachine& machine, const std::string& path, std::string_view bytes,
               std::span<const std::string> ownFiles);
bool ReachesAny(SaveMachine& machine, const std::string& path, std::span<const std::string> files);

// The name of a temporary file of the process beside `name`, and whether a name is one of
// the program's temporaries at all (with the process that made it).
std::string TemporaryName(std::string_view name, long long pid, int attempt, std::size_t longest);
bool IsTemporaryName(std::string_view name, long long& pid);

// A file's bytes from its start, `size` of them at the most, read with the machine's ReadAt:
// what a file written in place reads before it is written over.
int ReadFromStart(FileHandle& file, long long size, std::string& bytes);

}  // namespace vand::sys
