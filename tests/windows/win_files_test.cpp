// The file layer of the Windows machine over a table of save targets, each as the
// program's checked helpers explain it, and the mapping of Win32 errors to rows.

#include <windows.h>
#undef ReplaceFile

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "errors/file_io.h"
#include "output/output_results.h"
#include "platform/data_lookup.h"
#include "text/cp866.h"
#include "platform/files.h"
#include "platform/windows/win_errors.h"
#include "windows/win_temp_dir.h"

namespace vand::test {
namespace {

using namespace std::string_literals;

// The two contents differ in wording and in length, 7 bytes against 13, so reading a file back
// tells a finished save from an untouched file or a leftover tail.
constexpr std::string_view kSheet = "sheet\r\n";
constexpr std::string_view kOld = "old content\r\n";

struct SaveTarget {
  const char* what;
  void (*prepare)(const WinTempDir&);
  std::string name;  // UTF-8
  int row;           // 0: saved
  std::string after; // what the name then holds (UTF-8 path below the folder), "" when nothing
};

void Nothing(const WinTempDir&) {}
void OldFile(const WinTempDir& d) { WinTempDir::Write(d.Path() / "old.txt", std::string(kOld)); }
void ReadOnly(const WinTempDir& d) {
  WinTempDir::Write(d.Path() / "ro.txt", std::string(kOld));
  // The attribute comes after the write, since a read-only file could no longer be opened for
  // writing.
  SetFileAttributesW((d.Path() / "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
}
void Folder(const WinTempDir& d) { std::filesystem::create_directory(d.Path() / "folder"); }

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// the raw bytes of the struct.
void PrintTo(const SaveTarget& t, std::ostream* os) { *os << t.what; }

class WindowsSave : public ::testing::TestWithParam<SaveTarget> {};

TEST_P(WindowsSave, GivesItsRowAndKeepsWhatWasThere) {
  const SaveTarget& t = GetParam();
  WinTempDir dir;
  t.prepare(dir);
  const int err = sys::ReplaceFile(t.name, kSheet);
  EXPECT_EQ(err == 0 ? 0 : ErrorNumberForErrno(err, true), t.row) << "error " << err;
  if (t.row == 0) {
    EXPECT_EQ(WinTempDir::Read(std::filesystem::u8path(t.name)), kSheet);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
  } else if (!t.after.empty()) {
    EXPECT_EQ(WinTempDir::Read(dir.Path() / std::filesystem::u8path(t.after)), kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WindowsSave,
    ::testing::Values(SaveTarget{"a new file", Nothing, "new.txt", 0, ""},
                      SaveTarget{"an old file replaced", OldFile, "old.txt", 0, ""},
                      SaveTarget{"a read-only file", ReadOnly, "ro.txt", 70, "ro.txt"},
                      SaveTarget{"a missing folder", Nothing, "nowhere/x.txt", 76, ""},
                      SaveTarget{"a folder", Folder, "folder", 75, ""},
                      SaveTarget{"the null device", Nothing, "NUL", 54, ""},
                      SaveTarget{"the null device in a folder", Folder, "folder\\nul", 54, ""},
                      SaveTarget{"twelve Cyrillic letters", Nothing, "Результатыфа", 0, ""},
                      // Names no CP866 screen can show are still the file system's own.
                      SaveTarget{"a Ukrainian name", Nothing, "Віктор.txt", 0, ""},
                      SaveTarget{"a French name", Nothing, "Médecin.txt", 0, ""},
                      SaveTarget{"a Chinese name", Nothing, "測試.txt", 0, ""}),
    [](const auto& info) { return "t" + std::to_string(info.index); });

// The one name the folder holds, as Windows spells it.
std::wstring OnlyName(const std::filesystem::path& dir) {
  WIN32_FIND_DATAW found{};
  std::wstring name;
  HANDLE search = FindFirstFileW((dir / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return L"(nothing)";
  do {
    const std::wstring n = found.cFileName;
    if (n == L"." || n == L"..") continue;
    name = name.empty() ? n : L"(more than one)";
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return name;
}

// A name typed on the screen in CP866 is saved under the same letters.
TEST(WindowsSave, ATypedCyrillicNameIsTheFilesName) {
  const struct {
    std::string typed;
    std::wstring stored;
  } names[] = {{std::string("лист.txt"_cp), L"лист.txt"},
               {std::string("Отчет-№1.txt"_cp), L"Отчет-№1.txt"},
               {std::string("ЁЖИКёжик.ЯЮЭ"_cp), L"ЁЖИКёжик.ЯЮЭ"}};
  for (const auto& n : names) {
    WinTempDir dir;
    const std::optional<std::string> name = sys::TypedFileName(n.typed);
    ASSERT_TRUE(name);
    EXPECT_TRUE(SaveSheetAs(*name, kSheet, {}));
    EXPECT_EQ(OnlyName(dir.Path()), n.stored);
    EXPECT_EQ(WinTempDir::Read(dir.Path() / n.stored), kSheet);
  }
}

TEST(WindowsSave, HardLinkedFileIsWrittenInPlaceSoEveryNameSeesTheSheet) {
  WinTempDir dir;
  WinTempDir::Write(dir.Path() / "a.txt", std::string(kOld));
  ASSERT_TRUE(CreateHardLinkW((dir.Path() / "b.txt").c_str(), (dir.Path() / "a.txt").c_str(), nullptr));
  // Renaming a new file over a.txt would leave b.txt with the old content, so the result is read
  // through the other name. The content goes from 13 bytes to 28 and then to 7, which covers both
  // growing and cutting off.
  ASSERT_EQ(sys::ReplaceFile("a.txt", "a longer sheet than before\r\n"), 0);
  EXPECT_EQ(WinTempDir::Read(dir.Path() / "b.txt"), "a longer sheet than before\r\n");
  ASSERT_EQ(sys::ReplaceFile("b.txt", kSheet), 0);
  EXPECT_EQ(WinTempDir::Read(dir.Path() / "a.txt"), kSheet);  // shorter: the old tail is gone
}

TEST(WindowsSave, StaleTemporaryOfAnEndedRunIsTakenAway) {
  WinTempDir dir;
  // Process ids are multiples of four on Windows: this one cannot be running.
  WinTempDir::Write(dir.Path() / ".s.txt.~4294967-0", "left");
  WinTempDir::Write(dir.Path() / ".other.txt.~4294967-1", "left beside another name");
  ASSERT_EQ(sys::ReplaceFile("s.txt", kSheet), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / ".s.txt.~4294967-0"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / ".other.txt.~4294967-1"));
}

TEST(WindowsOwnFiles, ReachedByNameCaseOrHardLinkButNotByAnotherFile) {
  WinTempDir dir;
  WinTempDir::Write(dir.Path() / "baza.dat", "norms");
  WinTempDir::Write(dir.Path() / "other.txt", "x");
  ASSERT_TRUE(CreateHardLinkW((dir.Path() / "link.txt").c_str(), (dir.Path() / "baza.dat").c_str(), nullptr));
  const std::vector<std::string> own = OwnFiles(DataFiles{});
  // The names cover another letter case, a path prefix and a second link to the same file, so
  // comparing the text of names would not be enough.
  for (const char* name : {"baza.dat", "BAZA.DAT", ".\\baza.dat", "link.txt", "VALTHELP.dat"})
    EXPECT_TRUE(IsOwnFile(name, own)) << name;  // the help is not there yet: the same name once resolved
  // The last name ends in baza.dat but lies in another folder, so an equal final part must not
  // count as a match.
  for (const char* name : {"other.txt", "new.txt", "sub\\baza.dat"}) EXPECT_FALSE(IsOwnFile(name, own)) << name;
}

TEST(WindowsOwnFiles, FoundInAnotherDataPlaceTheyAreKeptFromASaveThroughAHardLink) {
  WinTempDir dir;
  std::filesystem::create_directory(dir.Path() / "programdata");
  const std::filesystem::path norms = dir.Path() / "programdata" / "baza.dat";
  WinTempDir::Write(norms, "norms");
  ASSERT_TRUE(CreateHardLinkW((dir.Path() / "res.txt").c_str(), norms.c_str(), nullptr));
  const std::vector<std::string> own = OwnFiles(DataFiles{{(dir.Path() / "programdata").string()}});
  EXPECT_TRUE(IsOwnFile("res.txt", own));
  // The own files go along with the save. Without them a hard-linked name would be written in
  // place, as the test above shows, and the norms would be overwritten.
  EXPECT_EQ(sys::ReplaceFile("res.txt", kSheet, own), sys::kOwnFile);
  EXPECT_EQ(WinTempDir::Read(norms), "norms");
}

// The name is looked at again just before the sheet takes it: one turned into a hard
// link to the norms between the first look and the write is refused, whichever way the
// sheet was to be written.
TEST(WindowsOwnFiles, ANameThatReachesThemOnlyAtTheWriteIsRefusedAndNothingIsWritten) {
  struct Swap {
    const char* what;
    void (*before)(const std::filesystem::path&);
  };
  const auto linkToNorms = [](const std::filesystem::path& d) {
    // CreateHardLinkW fails on a name that exists, so the name is freed first. With the new name
    // there is nothing to delete, and the result is ignored.
    DeleteFileW((d / "res.txt").c_str());
    ASSERT_TRUE(CreateHardLinkW((d / "res.txt").c_str(), (d / "baza.dat").c_str(), nullptr));
  };
  // The three starting states lead to the different ways of writing: creating, replacing and
  // writing in place.
  const Swap swaps[] = {
      {"a new name", [](const std::filesystem::path&) {}},
      {"an old file to be replaced", [](const std::filesystem::path& d) { WinTempDir::Write(d / "res.txt", "old"); }},
      {"a hard-linked file to be written in place",
       [](const std::filesystem::path& d) {
         WinTempDir::Write(d / "res.txt", "old");
         ASSERT_TRUE(CreateHardLinkW((d / "other.txt").c_str(), (d / "res.txt").c_str(), nullptr));
       }},
  };
  for (const Swap& s : swaps) {
    SCOPED_TRACE(s.what);
    WinTempDir dir;
    WinTempDir::Write(dir.Path() / "baza.dat", "norms");
    s.before(dir.Path());
    const std::vector<std::string> own = OwnFiles(DataFiles{});
    // The name must pass the first look, or the refusal below would not prove that there is a
    // second one.
    ASSERT_FALSE(IsOwnFile("res.txt", own));
    bool swapped = false;
    // The hook runs inside the save, before the write. The flag limits the swap to one call and
    // later shows that the hook was reached at all.
    sys::SetBeforeWriteHook([&] {
      if (!swapped) linkToNorms(dir.Path());
      swapped = true;
    });
    // Starts as true so that only a false returned by the save can satisfy the check below.
    bool saved = true;
    EXPECT_NO_THROW(saved = SaveSheetAs("res.txt", kSheet, own));
    // The hook holds references to this pass's locals, so it must be removed before they go out of
    // scope and before another save runs.
    sys::SetBeforeWriteHook(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(saved);
    EXPECT_EQ(WinTempDir::Read(dir.Path() / "baza.dat"), "norms");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // temporary file's prefix.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_NE(e.path().filename().wstring().rfind(L".res.txt.~", 0), 0u) << "a temporary file is left";
  }
}

TEST(WindowsFiles, ReadingAFolderOrAMissingFileIsExplained) {
  WinTempDir dir;
  std::filesystem::create_directory(dir.Path() / "d");
  sys::FileHandle f;
  EXPECT_EQ(sys::OpenForReading("d", f), EISDIR);
  EXPECT_EQ(ErrorNumberForErrno(sys::OpenForReading("none.dat", f)), 53);
  WinTempDir::Write(dir.Path() / "x.dat", "0123456789");
  ASSERT_EQ(sys::OpenForReading("x.dat", f), 0);
  char buffer[4];
  int err = 0;
  // Offset 6 of ten bytes leaves exactly the four asked for. From offset 8 only two remain, and
  // the short count is returned as it is.
  EXPECT_EQ(sys::ReadAt(f, 6, buffer, 4, err), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(sys::ReadAt(f, 8, buffer, 4, err), 2);  // the end comes first
}

TEST(WindowsFiles, AppendKeepsWhatIsThere) {
  WinTempDir dir;
  WinTempDir::Write(dir.Path() / "log.txt", "one\r\n");
  sys::FileHandle f;
  ASSERT_EQ(sys::OpenForWriting("log.txt", sys::WriteMode::Append, f), 0);
  ASSERT_EQ(sys::WriteAll(f, "two\r\n"), 0);
  // Closing reports its own error and comes before the file is read back.
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(WinTempDir::Read(dir.Path() / "log.txt"), "one\r\ntwo\r\n");
}

struct Mapping {
  DWORD win32;
  bool creating;
  int row;
};

TEST(WindowsErrors, EveryWin32ErrorIsARowOfTheTable) {
  const Mapping table[] = {
      {ERROR_FILE_NOT_FOUND, false, 53}, {ERROR_FILE_NOT_FOUND, true, 76}, {ERROR_PATH_NOT_FOUND, true, 76},
      {ERROR_ACCESS_DENIED, true, 70},   {ERROR_SHARING_VIOLATION, true, 70}, {ERROR_WRITE_PROTECT, true, 70},
      {ERROR_DISK_FULL, true, 61},       {ERROR_HANDLE_DISK_FULL, true, 61}, {ERROR_CRC, false, 57},
      {ERROR_TOO_MANY_OPEN_FILES, false, 67}, {ERROR_FILENAME_EXCED_RANGE, true, 64}, {ERROR_NOT_READY, true, 68},
      {ERROR_FILE_EXISTS, true, 58},     {ERROR_NOT_ENOUGH_MEMORY, false, 7}, {ERROR_INVALID_HANDLE, false, 52},
      {ERROR_PIPE_BUSY, true, 54},       {ERROR_INVALID_NAME, true, 75},      {12345, false, 75},
  };
  // Each code passes through two steps, Win32 to errno and errno to row, so a change in either
  // shows here. The last entry, 12345, checks that a code without a mapping of its own ends in row
  // 75.
  for (const Mapping& m : table)
    EXPECT_EQ(ErrorNumberForErrno(win::ErrnoForWin32(m.win32), m.creating), m.row) << "Win32 error " << m.win32;
  // Success must stay 0, the value callers compare with to see that nothing failed.
  EXPECT_EQ(win::ErrnoForWin32(ERROR_SUCCESS), 0);
}

}  // namespace
}  // namespace vand::test

namespace vand::test {
namespace {

// A data place whose path holds letters no CP866 screen can show is found all the same.
TEST(WindowsDataPlaces, APathOutsideTheScreensCodePageIsFound) {
  for (const wchar_t* folder : {L"Віктор", L"Médecin", L"測試"}) {
    WinTempDir dir;
    const std::filesystem::path appData = dir.Path() / folder;
    std::filesystem::create_directories(appData / L"Vandorisema");
    WinTempDir::Write(appData / L"Vandorisema" / L"baza.dat", "norms");
    std::filesystem::create_directory(dir.Path() / L"work");
    std::filesystem::current_path(dir.Path() / L"work");
    wchar_t old[32768];
    const DWORD had = GetEnvironmentVariableW(L"APPDATA", old, 32768);
    SetEnvironmentVariableW(L"APPDATA", appData.c_str());
    const std::string path = SystemDataFiles().PathOf(kNormsFileName);
    SetEnvironmentVariableW(L"APPDATA", had ? old : nullptr);
    EXPECT_EQ(std::filesystem::u8path(path), appData / L"Vandorisema" / L"baza.dat");
    sys::FileHandle file;
    EXPECT_EQ(sys::OpenForReading(path, file), 0);
  }
}

}  // namespace
}  // namespace vand::test
