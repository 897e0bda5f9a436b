// The data places of a Windows machine.
#include <windows.h>

#include <vector>

#include "platform/data_lookup.h"
#include "platform/data_places.h"
#include "platform/windows/wide_names.h"
#include "platform/windows/windows_places.h"

namespace vand {

namespace {

std::optional<std::string> Variable(const wchar_t* name) {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return std::nullopt;
  return win::Utf8Name(std::wstring_view(buffer.data(), n));
}

std::optional<std::string> OwnExecutable() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return std::nullopt;
  return win::Utf8Name(std::wstring_view(buffer.data(), n));
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(win::WideName(path).c_str()); }

}  // namespace

// The POSIX places have no meaning here; only the program's own path is told.
DataEnvironment ReadDataEnvironment() { return {std::nullopt, std::nullopt, std::nullopt, OwnExecutable()}; }

std::string DataFiles::PathOf(std::string_view name) const {
  const std::vector<std::string> candidates = DataFileCandidates(name, directories);
  // Anything of that name in the working folder wins, so that its failure is explained.
  if (Attributes(candidates.front()) != INVALID_FILE_ATTRIBUTES) return candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const DWORD a = Attributes(candidates[i]);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0) return candidates[i];
  }
  return candidates.front();
}

DataFiles SystemDataFiles() {
  return {win::WindowsDataDirectories({Variable(L"APPDATA"), Variable(L"PROGRAMDATA"), OwnExecutable()})};
}

}  // namespace vand
