/*
 * Construction enters a new, empty folder and destruction returns to the previous one and deletes
 * the tree; the current directory is process-wide, so nested objects must end in reverse order.
 */
#pragma once
// A fresh folder for one test on Windows, the working folder while the test runs.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vand::test {

class WinTempDir {
 public:
  WinTempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // Process id plus counter separates parallel processes and successive objects, as in
    // vand-4120-0, then vand-4120-1.
    path_ = std::filesystem::path(base) / (L"vand-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                           std::to_wstring(counter_++));
    // Process ids recur, so an earlier run may have left this name behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WinTempDir() {
    std::error_code ec;
    // Windows refuses to delete a process's current directory, so leave it first.
    std::filesystem::current_path(old_, ec);
    // A read-only attribute set by a test could block deletion.
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

  static void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_, old_;
};

}  // namespace vand::test
