// The file layer on the Win32 file API. A FileHandle keeps the C library's descriptor of
// the Win32 handle, so the seam is the same on both machines.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The seam has a ReplaceFile of its own; the Win32 one is called by its wide name.
#undef ReplaceFile

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shared/save_policy.h"
#include "platform/terminal.h"
#include "platform/windows/win_errors.h"
#include "platform/windows/wide_names.h"
#include "text/cp866.h"

namespace vand::sys {

namespace {

constexpr DWORD kChunk = 1 << 16;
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

std::wstring BaseOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Lower(std::wstring s) {
  if (!s.empty()) CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

// Writes it all; `stoppable` lets a pending stop end it between pieces.
int WriteHandle(HANDLE h, std::string_view bytes, bool stoppable = true) {
  while (!bytes.empty()) {
    if (stoppable) ThrowIfStopped();
    const DWORD piece = bytes.size() < kChunk ? static_cast<DWORD>(bytes.size()) : kChunk;
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), piece, &written, nullptr)) return LastError();
    bytes.remove_prefix(written);
  }
  return 0;
}

int SetHandleLength(HANDLE h, long long length) {
  LARGE_INTEGER at{};
  at.QuadPart = length;
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return LastError();
  return 0;
}

int Rewind(HANDLE h) {
  LARGE_INTEGER zero{};
  return SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) ? 0 : LastError();
}

FileIdentity SaveIdentity(const Identity& id, std::string name = {}) {
  return {id.volume, (static_cast<std::uint64_t>(id.indexHigh) << 32) | id.indexLow, std::move(name)};
}

// A name as the file system compares it: in any letter case the same.
std::string ComparedName(const std::wstring& name) { return win::Utf8Name(Lower(name)); }

bool IsDisk(const std::wstring& name) {
  HANDLE h = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;  // nothing there, or nothing to tell
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return disk;
}

// A file written where it stands. Its writes are not broken off by a stop: the old
// content must be able to go back.
class WinInPlace final : public InPlaceFile {
 public:
  explicit WinInPlace(FileHandle file) : file_(std::move(file)) {}
  int Identity(FileIdentity& id) override {
    vand::sys::Identity now;
    if (!IdentityOf(Handle(), now)) return LastError();
    id = SaveIdentity(now);
    return 0;
  }
  int Size(long long& size) override { return FileSize(file_, size); }
  int ReadAll(std::string& bytes, long long size) override { return ReadFromStart(file_, size, bytes); }
  int Reserve(long long size) override {
    long long now = 0;
    if (const int err = FileSize(file_, now)) return err;
    return size > now ? SetHandleLength(Handle(), size) : 0;
  }
  int SetLength(long long size) override { return SetHandleLength(Handle(), size); }
  int WriteFromStart(std::string_view bytes) override {
    if (const int err = Rewind(Handle())) return err;
    return WriteHandle(Handle(), bytes, false);
  }
  int Sync() override { return FlushFileBuffers(Handle()) ? 0 : LastError(); }
  int Close() override { return file_.Close(); }

 private:
  HANDLE Handle() const { return HandleOf(file_); }
  FileHandle file_;
};

// The target's folder, held open without leave to rename or delete it, so that its path
// keeps naming the folder that was looked at until the sheet is in it.
class WinFolder final : public SaveFolder {
 public:
  WinFolder(std::wstring path, HANDLE held, FileIdentity id)
      : path_(std::move(path)), held_(held), id_(std::move(id)) {}
  ~WinFolder() override { CloseHandle(held_); }
  WinFolder(const WinFolder&) = delete;
  WinFolder& operator=(const WinFolder&) = delete;

  int Look(const std::string& name, EntryLook& entry) override {
    const std::wstring full = Full(name);
    vand::sys::Identity itself, reached;
    const int err = IdentityOfName(full, itself, true);
    if (err == ENOENT) {
      entry = {EntryLook::Kind::Absent, {id_.volume, id_.index, ComparedName(win::WideName(name))}, 1};
      return 0;
    }
    if (!IsDisk(full)) {
      entry = {EntryLook::Kind::Other, {}, 1};
      return 0;
    }
    if (err != 0) return err;
    entry.id = SaveIdentity(itself);
    entry.links = itself.links;
    // A link or junction is one where the entry is not the file it leads to.
    if (IdentityOfName(full, reached) != 0 || !reached.SameFile(itself))
      entry.kind = EntryLook::Kind::Link;
    else if (itself.attributes & FILE_ATTRIBUTE_DIRECTORY)
      entry.kind = EntryLook::Kind::Directory;
    else if (itself.attributes & FILE_ATTRIBUTE_READONLY)
      return EACCES;
    else
      entry.kind = EntryLook::Kind::File;
    return 0;
  }

  int List(std::vector<std::string>& names) override {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path_ + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return LastError();
    do {
      names.push_back(win::Utf8Name(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 0;
  }

  void Remove(const std::string& name) override { DeleteFileW(Full(name).c_str()); }

  int WriteNew(const std::string& name, std::string_view bytes, const std::string* like) override {
    const std::wstring full = Full(name);
    HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) return EEXIST;
      // A folder that may not be written can still hold a file that may.
      if (like && e == ERROR_ACCESS_DENIED) return kOnlyInPlace;
      return win::ErrnoForWin32(e);
    }
    struct RemoveUnlessWritten {
      HANDLE h;
      const std::wstring& name;
      bool written = false;
      ~RemoveUnlessWritten() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (!written) DeleteFileW(name.c_str());
      }
    } guard{h, full};
    int err = WriteHandle(h, bytes);
    if (err == 0 && !FlushFileBuffers(h)) err = LastError();
    guard.h = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h) && err == 0) err = LastError();
    if (err != 0) return err;
    guard.written = true;
    return 0;
  }

  int Rename(const std::string& from, const std::string& to, bool replacing) override {
    const std::wstring source = Full(from), target = Full(to);
    if (replacing) {
      // The old file's attributes, security and short name stay with the name.
      if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return 0;
      const DWORD e = GetLastError();
      // A file that may be written but not replaced is written in place.
      if (e == ERROR_ACCESS_DENIED || e == ERROR_UNABLE_TO_REMOVE_REPLACED) return kOnlyInPlace;
      return win::ErrnoForWin32(e);
    }
    // Without leave to replace: a file that appeared under the name meanwhile stays.
    if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD e = GetLastError();
      return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? EEXIST : win::ErrnoForWin32(e);
    }
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return 0;
  }

  int OpenInPlace(const std::string& name, std::unique_ptr<InPlaceFile>& out) override {
    FileHandle file;
    if (const int err = OpenWide(Full(name), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, false, file))
      return err;
    vand::sys::Identity now;
    if (!IdentityOf(HandleOf(file), now)) return LastError();
    if (now.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ELOOP;
    out = std::make_unique<WinInPlace>(std::move(file));
    return 0;
  }

 private:
  std::wstring Full(const std::string& name) const { return path_ + win::WideName(name); }

  std::wstring path_;  // ends in a backslash
  HANDLE held_;
  FileIdentity id_;
};

bool ProcessAlive(long long pid) {
  if (pid < 0 || pid > 0xFFFFFFFFLL) return false;
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (p == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool alive = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return alive;
}

class WinSaveMachine final : public SaveMachine {
 public:
  int OpenFolder(const std::string& path, std::unique_ptr<SaveFolder>& folder, std::string& name) override {
    std::wstring target;
    if (const int err = FinalName(win::WideName(path), target)) return err;
    // A device has no folder: it is no file to keep a sheet in.
    if (!IsDisk(target)) return kWrongFileKind;
    std::wstring dir = DirectoryPart(target);
    name = win::Utf8Name(BaseOf(target));
    HANDLE held = CreateFileW(dir.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (held == INVALID_HANDLE_VALUE) return LastError();
    vand::sys::Identity id;
    if (!IdentityOf(held, id)) {
      const int err = LastError();
      CloseHandle(held);
      return err;
    }
    if (dir.back() != L'\\') dir += L'\\';
    folder = std::make_unique<WinFolder>(std::move(dir), held, SaveIdentity(id));
    return 0;
  }

  int Identify(const std::string& path, FileIdentity& out) override {
    const std::wstring wide = win::WideName(path);
    vand::sys::Identity id;
    if (IdentityOfName(wide, id) == 0) {
      out = SaveIdentity(id);
      return 0;
    }
    std::wstring target;
    if (const int err = FinalName(wide, target)) return err;
    if (const int err = IdentityOfName(DirectoryPart(target), id)) return err;
    out = SaveIdentity(id, ComparedName(BaseOf(target)));
    return 0;
  }

  long long ProcessId() override { return GetCurrentProcessId(); }
  bool ProcessAlive(long long pid) override { return sys::ProcessAlive(pid); }
  void StopPoint() override { ThrowIfStopped(); }
  // 255 UTF-16 characters; a name's bytes are never fewer than its characters.
  std::size_t LongestName() override { return 255; }
};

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
    if (const int err = SetHandleLength(HandleOf(file), 0)) return err;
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


SaveMachine& MachineSaveFiles() {
  static WinSaveMachine machine;
  return machine;
}

std::optional<std::string> TypedFileName(std::string_view cp866) { return Cp866TextToUtf8(cp866); }

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

}  // namespace vand::sys
