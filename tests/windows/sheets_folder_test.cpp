// The folder of sheets that a start from the Start menu works in: made in the Documents
// folder it is given, entered, and kept as it is when it is there already.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "platform/windows/sheets_folder.h"
#include "windows/win_temp_dir.h"

namespace vand::test {
namespace {

namespace fs = std::filesystem;

TEST(SheetsFolder, MadeInTheDocumentsAndEnteredThenKeptWithWhatItHolds) {
  WinTempDir dir;
  const fs::path documents = dir.Path() / L"Документы врача";
  fs::create_directory(documents);
  ASSERT_TRUE(win::EnterSheetsFolder(documents.wstring()));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), documents / L"Vandorisema"));
  WinTempDir::Write(L"лист.txt", "sheet");

  fs::current_path(dir.Path());
  ASSERT_TRUE(win::EnterSheetsFolder(documents.wstring() + L"\\"));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), documents / L"Vandorisema"));
  EXPECT_EQ(WinTempDir::Read(L"лист.txt"), "sheet");
}

TEST(SheetsFolder, WhereItCannotBeMadeTheWorkingFolderStays) {
  WinTempDir dir;
  WinTempDir::Write(dir.Path() / L"file", "");
  const struct {
    const char* what;
    std::wstring documents;
  } cases[] = {
      {"documents that are a file", (dir.Path() / L"file").wstring()},
      {"documents that are not there", (dir.Path() / L"missing" / L"Documents").wstring()},
      {"a sheets folder that is a file", dir.Path().wstring()},
      {"no documents at all", L""},
  };
  WinTempDir::Write(dir.Path() / L"Vandorisema", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(win::EnterSheetsFolder(c.documents));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.Path()));
  }
}

TEST(SheetsFolder, OnlyTheShortcutsAskMovesTheProgram) {
  WinTempDir dir;
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L"", L"Desktop", L"Documents\\x"}) {
    SetEnvironmentVariableW(L"VANDORISEMA_START_IN", value);
    win::EnterSheetsFolderWhenAsked();
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.Path()));
  }
  SetEnvironmentVariableW(L"VANDORISEMA_START_IN", nullptr);
}

}  // namespace
}  // namespace vand::test
