// The file layer on the Win32 file API. A FileHandle keeps the C library's descriptor of
// the Win32 handle, so the seam is the same on both machines.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The seam has a ReplaceFile of its own; the Win32 one is called by its wide name.
#undef ReplaceFile

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/before_write_hook.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/windows/win_errors.h"
#include "platform/windows/wide_names.h"

namespace vand::sys {

namespace {

constexpr DWORD kChunk = 1 << 16;
// How often a replacement starts over when its target changes under it.
constexpr int kMaxRounds = 8;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void ThrowIfStopped() {
  if (const int sig = PendingStopSignal()) throw StopRequested(sig);
}

int LastError() { return win::ErrnoForWin32(GetLastError()); }

HANDLE HandleOf(const FileHandle& file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file.Fd())); }

int AdoptHandle(HANDLE h, FileHandle& out) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return EMFILE;
  }
  out.Adopt(fd);
  return 0;
}

bool IsDirectoryName(const std::wstring& name) {
  const DWORD a = GetFileAttributesW(name.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a file of the allowed kinds: a disk file, or a character device where writing to
// it is the point; never a pipe, never the console.
int OpenWide(const std::wstring& name, DWORD access, DWORD disposition, DWORD flags, bool deviceAllowed,
             FileHandle& out) {
  ThrowIfStopped();
  HANDLE h = CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_ACCESS_DENIED && IsDirectoryName(name)) return EISDIR;
    return win::ErrnoForWin32(e);
  }
  FileHandle file;
  if (const int err = AdoptHandle(h, file)) return err;
  const DWORD type = GetFileType(h);
  DWORD consoleMode = 0;
  if (type == FILE_TYPE_PIPE) return kWrongFileKind;
  if (type == FILE_TYPE_CHAR && (!deviceAllowed || GetConsoleMode(h, &consoleMode))) return kWrongFileKind;
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) return kWrongFileKind;
  out = std::move(file);
  return 0;
}

struct Identity {
  DWORD volume = 0, indexHigh = 0, indexLow = 0, links = 0, attributes = 0;
  long long size = 0;
  bool SameFile(const Identity& o) const {
    return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow;
  }
};

bool IdentityOf(HANDLE h, Identity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.nNumberOfLinks,
        info.dwFileAttributes,
        static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow)};
  return true;
}

// The identity of what a name reaches, its reparse points followed (or, with `itself`,
// of the name's own entry); ENOENT when nothing.
int IdentityOfName(const std::wstring& name, Identity& id, bool itself = false) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  const bool ok = IdentityOf(h, id);
  const int err = ok ? 0 : LastError();
  CloseHandle(h);
  return err;
}

std::wstring DirectoryPart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  // A drive's root keeps its backslash: without it the name is the volume itself.
  if (slash > 0 && path[slash - 1] == L':') return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// The name an existing file or folder finally stands for, its links and junctions followed.
int FinalNameOfExisting(const std::wstring& name, std::wstring& out) {
  HANDLE h = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  CloseHandle(h);
  if (n > 0 && n < buffer.size()) {
    out.assign(buffer.data(), n);
    return 0;
  }
  // A device has no final name; its full name stands for it.
  const DWORD full = GetFullPathNameW(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (full == 0 || full >= buffer.size()) return LastError();
  out.assign(buffer.data(), full);
  return 0;
}

// The name a path finally stands for: the file its links and junctions lead to, or, for
// a file not yet there, its name in the final name of its folder.
int FinalName(const std::wstring& name, std::wstring& out) {
  const int err = FinalNameOfExisting(name, out);
  if (err != ENOENT) return err;
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetFullPathNameW(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) return LastError();
  const std::wstring full(buffer.data(), n);
  const std::wstring dir = DirectoryPart(full);
  std::wstring finalDir;
  if (const int dirErr = FinalNameOfExisting(dir, finalDir)) return dirErr == ENOENT ? ENOENT : dirErr;
  const std::size_t slash = full.find_last_of(L"\\/");
  if (!finalDir.empty() && finalDir.back() != L'\\') finalDir += L'\\';
  out = finalDir + full.substr(slash + 1);
  return 0;
}

std::wstring DirectoryOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash + 1);
}

std::wstring BaseOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Lower(std::wstring s) {
  if (!s.empty()) CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

// "name" becomes ".name.~<process>-<attempt>".
std::wstring TemporaryPrefix(const std::wstring& target) { return L"." + BaseOf(target) + L".~"; }

bool ProcessAlive(DWORD pid) {
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (p == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool alive = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return alive;
}

// A temporary file of this naming whose process is gone was left by a run that was
// ended before it could clean up.
void RemoveStaleTemporaries(const std::wstring& target) {
  const std::wstring dir = DirectoryOf(target) == L"." ? L"" : DirectoryOf(target);
  const std::wstring prefix = TemporaryPrefix(target);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((dir + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring rest = std::wstring(found.cFileName).substr(prefix.size());
    const std::size_t dash = rest.find(L'-');
    if (dash == 0 || dash == std::wstring::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of(L"0123456789-") != std::wstring::npos)
      continue;
    const unsigned long pid = std::wcstoul(rest.substr(0, dash).c_str(), nullptr, 10);
    if (pid == GetCurrentProcessId() || !ProcessAlive(pid)) DeleteFileW((dir + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

int WriteHandle(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    ThrowIfStopped();
    const DWORD piece = bytes.size() < kChunk ? static_cast<DWORD>(bytes.size()) : kChunk;
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), piece, &written, nullptr)) return LastError();
    bytes.remove_prefix(written);
  }
  return 0;
}

int SetLength(HANDLE h, long long length) {
  LARGE_INTEGER at{};
  at.QuadPart = length;
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return LastError();
  return 0;
}

int Rewind(HANDLE h) {
  LARGE_INTEGER zero{};
  return SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) ? 0 : LastError();
}

// The program's own files as the check knows them: those that exist by their identity,
// those not yet there by their final name.
struct OwnFiles {
  std::vector<Identity> files;
  std::vector<std::wstring> names;  // lower case

  explicit OwnFiles(std::span<const std::string> paths) {
    for (const std::string& path : paths) {
      const std::wstring wide = win::WideName(path);
      Identity id;
      std::wstring name;
      if (IdentityOfName(wide, id) == 0)
        files.push_back(id);
      else if (FinalName(wide, name) == 0)
        names.push_back(Lower(name));
    }
  }
  bool Holds(const Identity& id) const {
    for (const Identity& own : files)
      if (own.SameFile(id)) return true;
    return false;
  }
  bool HoldsName(const std::wstring& finalName) const {
    const std::wstring lower = Lower(finalName);
    for (const std::wstring& own : names)
      if (own == lower) return true;
    return false;
  }
};

// What stands under a final name now: whether anything does, what it reaches, and
// whether that is one of the own files. `moved` when the name's own entry is no longer
// the file it reaches (a link was made there since the name was followed).
struct Entry {
  bool exists = false, own = false, moved = false;
  Identity id;
};

int LookAtEntry(const std::wstring& target, const OwnFiles& own, Entry& entry) {
  entry = {};
  const int err = IdentityOfName(target, entry.id);
  if (err == ENOENT) {
    Identity itself;  // a link that leads nowhere is still something under the name
    if (IdentityOfName(target, itself, true) == 0) entry.moved = true;
    entry.own = own.HoldsName(target);
    return 0;
  }
  if (err != 0) return err;
  entry.exists = true;
  entry.own = own.Holds(entry.id);
  Identity itself;
  entry.moved = IdentityOfName(target, itself, true) != 0 || !itself.SameFile(entry.id);
  return 0;
}

// Writes over a file that must keep its identity, so that the old sheet survives a
// failure: the space for the new one is taken first, the old content is kept and put
// back if the write fails. The file opened is looked at before its first byte.
int WriteInPlace(const std::wstring& target, const Identity& checked, std::string_view bytes, const OwnFiles& own,
                 bool& again) {
  FileHandle file;
  if (const int err = OpenWide(target, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, false, file))
    return err;
  const HANDLE h = HandleOf(file);
  Identity now;
  if (!IdentityOf(h, now)) return LastError();
  if (own.Holds(now)) return kOwnFile;
  if (!now.SameFile(checked) || (now.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    again = true;  // the name was turned to another file meanwhile
    return EEXIST;
  }
  if (now.size > static_cast<long long>(kInPlaceLimit)) return kTooLargeToKeep;
  std::string old(static_cast<std::size_t>(now.size), '\0');
  DWORD got = 0;
  if (!old.empty() && (!ReadFile(h, old.data(), static_cast<DWORD>(old.size()), &got, nullptr) || got != old.size()))
    return LastError() ? LastError() : EIO;
  const long long newSize = static_cast<long long>(bytes.size());
  if (newSize > now.size) {
    if (const int err = SetLength(h, newSize)) {
      SetLength(h, now.size);
      return err;
    }
  }
  int err = Rewind(h);
  if (err == 0) err = WriteHandle(h, bytes);
  if (err == 0) err = SetLength(h, newSize);
  if (err == 0 && !FlushFileBuffers(h)) err = LastError();
  if (err != 0) {
    if (Rewind(h) == 0 && WriteHandle(h, old) == 0) SetLength(h, now.size);
    FlushFileBuffers(h);
    return err;
  }
  return file.Close();
}

// Holds the target's folder open without letting it be renamed or deleted, so that its
// path keeps naming the folder that was looked at until the sheet is in it.
class HeldFolder {
 public:
  explicit HeldFolder(const std::wstring& target) {
    handle_ = CreateFileW(DirectoryPart(target).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  ~HeldFolder() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

 private:
  HANDLE handle_;
};

int ReplaceOnce(const std::string& path, std::string_view bytes, const OwnFiles& own, bool& again) {
  again = false;
  std::wstring target;
  if (const int err = FinalName(win::WideName(path), target)) return err;
  const HeldFolder folder(target);
  Entry old;
  if (const int err = LookAtEntry(target, own, old)) return err;
  if (old.own) return kOwnFile;
  if (old.moved) {
    again = true;  // made a link since it was followed
    return EEXIST;
  }
  const bool exists = old.exists;
  if (exists) {
    if (old.id.attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    if (old.id.attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
    FileHandle probe;
    if (const int err = OpenWide(target, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, true, probe)) return err;
    if (GetFileType(HandleOf(probe)) == FILE_TYPE_CHAR) {
      // A device takes the sheet as it is; there is nothing to replace.
      RunBeforeWriteHook();
      return WriteHandle(HandleOf(probe), bytes);
    }
    probe.Close();
    if (old.id.links > 1) {
      RunBeforeWriteHook();
      return WriteInPlace(target, old.id, bytes, own, again);
    }
  }

  RemoveStaleTemporaries(target);
  const std::wstring prefix = DirectoryOf(target) + TemporaryPrefix(target) +
                              std::to_wstring(GetCurrentProcessId()) + L"-";
  std::wstring temporary;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0;; ++attempt) {
    temporary = prefix + std::to_wstring(attempt);
    h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    const DWORD e = GetLastError();
    if ((e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) && attempt < 100) continue;
    // A folder that may not be written can still hold a file that may.
    if (exists && e == ERROR_ACCESS_DENIED) {
      RunBeforeWriteHook();
      return WriteInPlace(target, old.id, bytes, own, again);
    }
    return win::ErrnoForWin32(e);
  }
  struct RemoveUnlessMoved {
    const std::wstring& name;
    bool moved = false;
    ~RemoveUnlessMoved() {
      if (!moved) DeleteFileW(name.c_str());
    }
  } guard{temporary};
  int err = WriteHandle(h, bytes);
  if (err == 0 && !FlushFileBuffers(h)) err = LastError();
  if (!CloseHandle(h) && err == 0) err = LastError();
  if (err != 0) return err;
  ThrowIfStopped();
  RunBeforeWriteHook();
  // The name is looked at once more, just before the sheet takes it.
  Entry now;
  if (const int lookErr = LookAtEntry(target, own, now)) return lookErr;
  if (now.own) return kOwnFile;
  if (now.moved || now.exists != exists || (exists && !now.id.SameFile(old.id))) {
    again = true;  // another file under the name now: the replacement starts over
    return EEXIST;
  }
  if (exists) {
    // The old file's attributes, security and short name stay with the name.
    if (!ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      const DWORD e = GetLastError();
      // A file that may be written but not replaced is written in place.
      if (e == ERROR_ACCESS_DENIED || e == ERROR_UNABLE_TO_REMOVE_REPLACED) {
        DeleteFileW(temporary.c_str());
        guard.moved = true;
        return WriteInPlace(target, old.id, bytes, own, again);
      }
      return win::ErrnoForWin32(e);
    }
  } else {
    // Without leave to replace: a file that appeared under the name meanwhile stays.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD e = GetLastError();
      if (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS) {
        again = true;
        return EEXIST;
      }
      return win::ErrnoForWin32(e);
    }
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  guard.moved = true;
  return 0;
}

}  // namespace

int FileHandle::Close() {
  if (fd_ < 0) return 0;
  const int r = ::_close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

int OpenForReading(const std::string& path, FileHandle& out) {
  return OpenWide(win::WideName(path), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, false, out);
}

int OpenForWriting(const std::string& path, WriteMode mode, FileHandle& out) {
  const DWORD access = mode == WriteMode::Append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
  FileHandle file;
  if (const int err = OpenWide(win::WideName(path), access, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, true, file)) return err;
  // Emptied only once it is known to be a file: a device is written as it is.
  if (mode == WriteMode::Replace && GetFileType(HandleOf(file)) == FILE_TYPE_DISK)
    if (const int err = SetLength(HandleOf(file), 0)) return err;
  out = std::move(file);
  return 0;
}

long ReadSome(FileHandle& file, char* buffer, std::size_t size, int& err) {
  ThrowIfStopped();
  DWORD got = 0;
  if (!ReadFile(HandleOf(file), buffer, size > kChunk ? kChunk : static_cast<DWORD>(size), &got, nullptr)) {
    if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return 0;
    err = LastError();
    return -1;
  }
  return static_cast<long>(got);
}

long ReadAt(FileHandle& file, long long offset, char* buffer, std::size_t size, int& err) {
  std::size_t done = 0;
  while (done < size) {
    ThrowIfStopped();
    const DWORD piece = size - done < kChunk ? static_cast<DWORD>(size - done) : kChunk;
    OVERLAPPED at{};
    const unsigned long long position = static_cast<unsigned long long>(offset) + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    if (!ReadFile(HandleOf(file), buffer + done, piece, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      err = LastError();
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<long>(done);
}

int WriteAll(FileHandle& file, std::string_view bytes) { return WriteHandle(HandleOf(file), bytes); }

int FileSize(FileHandle& file, long long& size) {
  const HANDLE h = HandleOf(file);
  // A device has no length, as fstat gives 0 for one.
  if (GetFileType(h) != FILE_TYPE_DISK) return size = 0, 0;
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(h, &length)) return LastError();
  size = static_cast<long long>(length.QuadPart);
  return 0;
}

int SyncFile(FileHandle& file) {
  const HANDLE h = HandleOf(file);
  if (GetFileType(h) != FILE_TYPE_DISK) return 0;  // devices cannot be synced
  return FlushFileBuffers(h) ? 0 : LastError();
}


int ReplaceFile(const std::string& path, std::string_view bytes, std::span<const std::string> ownFiles) {
  const OwnFiles own(ownFiles);
  for (int round = 0;; ++round) {
    bool again = false;
    const int err = ReplaceOnce(path, bytes, own, again);
    if (!again || round == kMaxRounds) return err;
  }
}

bool ReachesAnyOf(const std::string& path, std::span<const std::string> files) {
  const OwnFiles own(files);
  const std::wstring wide = win::WideName(path);
  Identity id;
  if (IdentityOfName(wide, id) == 0) return own.Holds(id);
  std::wstring target;
  if (FinalName(wide, target) != 0) return false;  // the save itself explains that
  return own.HoldsName(target);
}


int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

}  // namespace vand::sys
