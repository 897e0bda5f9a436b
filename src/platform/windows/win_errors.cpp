#include "platform/windows/win_errors.h"

#include <windows.h>

#include <cerrno>

#include "platform/files.h"

namespace vand::win {

int ErrnoForWin32(std::uint32_t e) {
  switch (e) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    // A folder on the way that is not there: the name cannot be made.
    case ERROR_PATH_NOT_FOUND: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME: return ENOTDIR;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case ERROR_FILE_TOO_LARGE: return ENOSPC;
    case ERROR_CRC: case ERROR_SECTOR_NOT_FOUND: case ERROR_READ_FAULT: case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: case ERROR_IO_DEVICE: return EIO;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_NOT_READY: case ERROR_DEV_NOT_EXIST: case ERROR_BAD_UNIT: return ENXIO;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_DIRECTORY: return EISDIR;
    // A name with characters Windows refuses (":", "*", "?"), or a device name such as CON.
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_PIPE_BUSY: case ERROR_PIPE_NOT_CONNECTED: case ERROR_BAD_PIPE: return sys::kWrongFileKind;
    default: return EIO + 0x1000;  // beyond every row: "whatever else"
  }
}

}  // namespace vand::win
