#include "platform/windows/sheets_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace vand::win {

bool EnterSheetsFolder(const std::wstring& documents) {
  if (documents.empty()) return false;
  std::wstring folder = documents;
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  folder += L"Vandorisema";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  return SetCurrentDirectoryW(folder.c_str()) != 0;
}

void EnterSheetsFolderWhenAsked() {
  std::vector<wchar_t> asked(32);
  const DWORD n = GetEnvironmentVariableW(L"VANDORISEMA_START_IN", asked.data(), static_cast<DWORD>(asked.size()));
  if (n == 0 || n >= asked.size() || CompareStringOrdinal(asked.data(), -1, L"Documents", -1, TRUE) != CSTR_EQUAL)
    return;
  PWSTR documents = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents) == S_OK)
    EnterSheetsFolder(documents);
  CoTaskMemFree(documents);
}

}  // namespace vand::win
