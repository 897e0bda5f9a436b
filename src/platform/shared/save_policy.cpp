#include "platform/shared/save_policy.h"

#include <cerrno>

#include "platform/shared/before_write_hook.h"
#include "platform/files.h"

namespace vand::sys {

namespace {

// How often a save starts over when its target changes under it, as many times as links
// may be followed on the way to it.
constexpr int kMaxRounds = 40;
// How many temporary names a save tries before it gives up.
constexpr int kMaxAttempts = 100;

class OwnSet {
 public:
  OwnSet(SaveMachine& machine, std::span<const std::string> paths) {
    for (const std::string& path : paths) {
      FileIdentity id;
      if (machine.Identify(path, id) == 0) ids_.push_back(std::move(id));
    }
  }
  bool Holds(const FileIdentity& id) const {
    for (const FileIdentity& own : ids_)
      if (own == id) return true;
    return false;
  }

 private:
  std::vector<FileIdentity> ids_;
};

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A temporary file of the program whose process is gone was left by a run that was
// killed before it could take it away. It holds a whole sheet, so it goes at the next
// save into its folder, whatever the name it stood beside. The process's own are stale
// too: it writes one save at a time.
void RemoveStaleTemporaries(SaveMachine& machine, SaveFolder& folder) {
  std::vector<std::string> names;
  if (folder.List(names) != 0) return;
  for (const std::string& name : names) {
    long long pid = 0;
    if (IsTemporaryName(name, pid) && (pid == machine.ProcessId() || !machine.ProcessAlive(pid))) folder.Remove(name);
  }
}

// The temporary file goes unless it took the name.
class TemporaryGuard {
 public:
  TemporaryGuard(SaveFolder& folder, const std::string& name) : folder_(folder), name_(name) {}
  ~TemporaryGuard() { Drop(); }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;
  void Drop() {
    if (!done_) folder_.Remove(name_);
    done_ = true;
  }
  void Kept() { done_ = true; }

 private:
  SaveFolder& folder_;
  const std::string& name_;
  bool done_ = false;
};

// For a file whose every name must keep seeing the sheet, or one whose folder will not
// take a new file: the file itself is written. It is looked at once it is open, before its
// first byte. Room for the sheet is reserved first, so that a full disk fails before
// anything changed, and the old content is kept to be put back if the write fails all the
// same. The length is the sheet's before its first byte goes, so that a run killed
// midway never leaves the whole sheet followed by the end of the old one.
int WriteInPlace(SaveMachine& machine, SaveFolder& folder, const std::string& name, const FileIdentity& looked,
                 std::string_view bytes, const OwnSet& own, bool& again) {
  std::unique_ptr<InPlaceFile> file;
  if (const int err = folder.OpenInPlace(name, file)) {
    again = err == ELOOP;  // the name has become a link meanwhile: it is looked up anew
    return err;
  }
  FileIdentity id;
  if (const int err = file->Identity(id)) return err;
  if (own.Holds(id)) return kOwnFile;
  if (id != looked) {
    again = true;  // another file under the name now
    return EEXIST;
  }
  long long size = 0;
  if (const int err = file->Size(size)) return err;
  if (size > static_cast<long long>(kInPlaceLimit)) return kTooLargeToKeep;
  std::string old;
  if (const int err = file->ReadAll(old, size)) return err;
  const auto length = static_cast<long long>(bytes.size());
  if (const int err = file->Reserve(length)) {
    file->SetLength(static_cast<long long>(old.size()));  // nothing of a partial reservation stays
    return err;
  }
  int err = file->SetLength(length);
  if (err == 0) err = file->WriteFromStart(bytes);
  if (err == 0) err = file->Sync();
  if (err != 0) {
    // Whatever came of the sheet, the old content goes back.
    file->WriteFromStart(old);
    file->SetLength(static_cast<long long>(old.size()));
    file->Sync();
    return err;
  }
  err = file->Close();
  machine.StopPoint();
  return err;
}

struct Attempt {
  SaveMachine& machine;
  SaveFolder& folder;
  const std::string& name;
  std::string_view bytes;
  const OwnSet& own;
  bool& again;

  int InPlace(const EntryLook& looked) { return WriteInPlace(machine, folder, name, looked.id, bytes, own, again); }

  // A new file beside the old one takes its name, once the name is seen to be unchanged.
  int ByTemporary(const EntryLook& old) {
    const bool exists = old.kind == EntryLook::Kind::File;
    std::string temporary;
    for (int attempt = 0;; ++attempt) {
      temporary = TemporaryName(name, machine.ProcessId(), attempt, machine.LongestName());
      const int err = folder.WriteNew(temporary, bytes, exists ? &name : nullptr);
      if (err == 0) break;
      if (err == EEXIST && attempt + 1 < kMaxAttempts) continue;
      if (exists && err == kOnlyInPlace) {
        RunBeforeWriteHook();
        return InPlace(old);
      }
      return err;
    }
    TemporaryGuard guard(folder, temporary);
    machine.StopPoint();
    RunBeforeWriteHook();
    // The name is looked at once more, just before the sheet takes it. A link made under
    // the name may even have the number of the file it took away: the kind counts too.
    EntryLook now;
    if (const int err = folder.Look(name, now)) return err;
    if (own.Holds(now.id)) return kOwnFile;
    if (now.kind != old.kind || now.id != old.id) {
      again = true;  // another file under the name now: the save starts over
      return EEXIST;
    }
    const int err = folder.Rename(temporary, name, exists);
    if (err == 0) {
      guard.Kept();
      return 0;
    }
    if (!exists && err == EEXIST) {
      again = true;  // a file appeared under the name meanwhile, and stays
      return EEXIST;
    }
    if (exists && err == kOnlyInPlace) {
      guard.Drop();
      return InPlace(old);
    }
    return err;
  }
};

int SaveOnce(SaveMachine& machine, const std::string& path, std::string_view bytes, const OwnSet& own, bool& again) {
  again = false;
  std::unique_ptr<SaveFolder> folder;
  std::string name;
  if (const int err = machine.OpenFolder(path, folder, name)) return err;
  if (name.empty() || name == "." || name == "..") return EISDIR;
  EntryLook old;
  if (const int err = folder->Look(name, old)) return err;
  if (own.Holds(old.id)) return kOwnFile;
  switch (old.kind) {
    case EntryLook::Kind::Link:
      again = true;  // made a link since it was followed
      return ELOOP;
    case EntryLook::Kind::Directory:
      return EISDIR;
    case EntryLook::Kind::Other:
      // A device, a pipe or a socket is no place for a sheet: nothing there keeps it.
      return kWrongFileKind;
    case EntryLook::Kind::Absent:
    case EntryLook::Kind::File:
      break;
  }
  RemoveStaleTemporaries(machine, *folder);
  Attempt attempt{machine, *folder, name, bytes, own, again};
  if (old.kind == EntryLook::Kind::File && old.links > 1) {
    RunBeforeWriteHook();
    return attempt.InPlace(old);
  }
  return attempt.ByTemporary(old);
}

// Where a name's last character ends before `size` bytes, so that a cut name stays valid
// UTF-8.
std::size_t CharacterEdge(std::string_view name, std::size_t size) {
  while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80) --size;
  return size;
}

constexpr std::string_view kTemporaryMark = ".~";

}  // namespace

// "name" becomes ".name.~<process>-<attempt>", a long name cut so that the whole stays
// within the longest name.
std::string TemporaryName(std::string_view name, long long pid, int attempt, std::size_t longest) {
  const std::string tail = std::string(kTemporaryMark) + std::to_string(pid) + "-" + std::to_string(attempt);
  std::size_t keep = name.size();
  if (1 + keep + tail.size() > longest) keep = CharacterEdge(name, longest - 1 - tail.size());
  return "." + std::string(name.substr(0, keep)) + tail;
}

bool IsTemporaryName(std::string_view name, long long& pid) {
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2) return false;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)) ||
      dash > 10)
    return false;
  pid = std::stoll(std::string(rest.substr(0, dash)));
  return pid > 0;
}

int SaveSafely(SaveMachine& machine, const std::string& path, std::string_view bytes,
               std::span<const std::string> ownFiles) {
  const OwnSet own(machine, ownFiles);
  for (int round = 0;; ++round) {
    bool again = false;
    const int err = SaveOnce(machine, path, bytes, own, again);
    if (!again || round == kMaxRounds) return err;
  }
}

bool ReachesAny(SaveMachine& machine, const std::string& path, std::span<const std::string> files) {
  FileIdentity id;
  if (machine.Identify(path, id) != 0) return false;  // the save itself explains that
  return OwnSet(machine, files).Holds(id);
}

int ReplaceFile(const std::string& path, std::string_view bytes, std::span<const std::string> ownFiles) {
  return SaveSafely(MachineSaveFiles(), path, bytes, ownFiles);
}

bool ReachesAnyOf(const std::string& path, std::span<const std::string> files) {
  return ReachesAny(MachineSaveFiles(), path, files);
}

int ReadFromStart(FileHandle& file, long long size, std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(size), '\0');
  int err = 0;
  const long got = ReadAt(file, 0, bytes.data(), bytes.size(), err);
  if (got < 0) return err;
  bytes.resize(static_cast<std::size_t>(got));
  return 0;
}

}  // namespace vand::sys
