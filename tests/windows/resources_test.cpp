// The built program as Windows reads it before it runs: the version information of its
// Properties dialog in Russian and English, its icon at each size, its manifest, the
// Windows version its header asks for and the libraries it loads, which are Windows' own.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vand::test {
namespace {

namespace fs = std::filesystem;

// The program beside the tests, as the build leaves them.
fs::path Program() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  return fs::path(own).parent_path() / L"vandorisema.exe";
}

std::string Utf8(const std::wstring& w) {
  std::string out(w.size() * 3, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(),
                                 static_cast<int>(out.size()), nullptr, nullptr));
  return out;
}

struct ProgramResources : ::testing::Test {
  void SetUp() override {
    if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
    module = LoadLibraryExW(Program().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
  }
  std::string Resource(LPCWSTR type, WORD id) const {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
  }

  HMODULE module = nullptr;
};

TEST_F(ProgramResources, VersionInformationInRussianAndEnglish) {
  const std::wstring path = Program().wstring();
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  const auto value = [&](const std::wstring& block, const wchar_t* name) -> std::string {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) || length == 0) return {};
    return Utf8(std::wstring(text, wcsnlen(text, length)));
  };
  struct Case {
    const wchar_t* block;
    const wchar_t* name;
    std::string expected;
  } const cases[] = {
      {L"041904B0", L"ProductName", "Вандорисема"},
      {L"041904B0", L"CompanyName", "Разработчики Вандорисемы"},
      {L"041904B0", L"FileDescription", "Вандорисема — расчёт коррекции водно-электролитного баланса"},
      {L"041904B0", L"LegalCopyright", "© 2026 Разработчики Вандорисемы. GNU GPL версии 3 или новее."},
      {L"041904B0", L"ProductVersion", VAND_PROJECT_VERSION},
      {L"040904B0", L"ProductName", "Vandorisema"},
      {L"040904B0", L"CompanyName", "The Vandorisema developers"},
      {L"040904B0", L"FileDescription", "Vandorisema: correcting a patient's electrolyte balance"},
      {L"040904B0", L"LegalCopyright", "© 2026 The Vandorisema developers. GNU GPL version 3 or later."},
      {L"040904B0", L"FileVersion", VAND_PROJECT_VERSION},
      {L"040904B0", L"OriginalFilename", "vandorisema.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.block, c.name), c.expected) << Utf8(c.block) << " " << Utf8(c.name);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS));
  EXPECT_EQ(version, VAND_PROJECT_VERSION);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Each size of the icon group is an image of that size: a bitmap with its mask below, or
// a PNG for the large ones.
TEST_F(ProgramResources, TheIconFromSixteenToTwoHundredFiftySixPixels) {
  const std::string group = Resource(RT_GROUP_ICON, 1);
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, 2);
  ASSERT_EQ(group.size(), 6u + count * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(size);
    EXPECT_EQ(entry.bits, 32);
    const std::string image = Resource(RT_ICON, entry.id);
    ASSERT_EQ(image.size(), entry.bytes) << size;
    int width = 0, height = 0;
    if (image.starts_with("\x89PNG\r\n\x1a\n")) {
      const auto big = [&](std::size_t at) {
        return static_cast<unsigned char>(image[at]) << 24 | static_cast<unsigned char>(image[at + 1]) << 16 |
               static_cast<unsigned char>(image[at + 2]) << 8 | static_cast<unsigned char>(image[at + 3]);
      };
      width = big(16), height = big(20);
    } else {
      BITMAPINFOHEADER header{};
      ASSERT_GE(image.size(), sizeof header);
      std::memcpy(&header, image.data(), sizeof header);
      EXPECT_EQ(header.biBitCount, 32);
      width = header.biWidth, height = header.biHeight / 2;
    }
    EXPECT_EQ(width, size);
    EXPECT_EQ(height, size);
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
  // Windows loads it as the program's icon at the small and the large size.
  HICON small = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
  EXPECT_NE(small, nullptr);
  if (small != nullptr) DestroyIcon(small);
}

TEST_F(ProgramResources, TheManifest) {
  const std::string manifest = Resource(RT_MANIFEST, 1);
  ASSERT_FALSE(manifest.empty());
  const char* const elements[] = {
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>)",  // 7
      R"(<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>)",  // 8
      R"(<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>)",  // 8.1
      R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",  // 10 and 11
      R"(<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>)",
      R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
      R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
      R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)",
  };
  for (const char* element : elements) EXPECT_NE(manifest.find(element), std::string::npos) << element;
}

// The header read from the file itself: a console program for Windows 7 and later, whose
// imports are only libraries that every Windows has.
TEST_F(ProgramResources, AConsoleProgramForWindowsSevenThatLoadsOnlyWindowsOwnLibraries) {
  std::ifstream file(Program(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  IMAGE_DOS_HEADER dos{};
  std::memcpy(&dos, bytes.data(), sizeof dos);
  IMAGE_NT_HEADERS64 nt{};
  std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
  EXPECT_EQ(nt.OptionalHeader.MajorSubsystemVersion, 6);
  EXPECT_EQ(nt.OptionalHeader.MinorSubsystemVersion, 1);

  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      bytes.data() + dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader);
  const auto offsetOf = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.Misc.VirtualSize)
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return 0;
  };
  const DWORD importsAt = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  ASSERT_NE(offsetOf(importsAt), 0u);
  std::vector<std::string> imports;
  for (std::size_t at = offsetOf(importsAt);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR d{};
    std::memcpy(&d, bytes.data() + at, sizeof d);
    if (d.Name == 0) break;
    std::string name = bytes.data() + offsetOf(d.Name);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    imports.push_back(name);
  }
  const std::vector<std::string> windows = {"kernel32.dll", "user32.dll", "gdi32.dll", "winspool.drv", "msvcrt.dll",
                                            "shell32.dll",  "ole32.dll",  "advapi32.dll"};
  EXPECT_TRUE(std::find(imports.begin(), imports.end(), "kernel32.dll") != imports.end());
  for (const std::string& name : imports)
    EXPECT_NE(std::find(windows.begin(), windows.end(), name), windows.end()) << name << " is not Windows' own";
}

}  // namespace
}  // namespace vand::test
