// The installer run silently under wine, into a copy of the wine prefix of its own: the
// program lands in Program Files, the data in %PROGRAMDATA%\Vandorisema, the shortcut in
// the Start menu of all users, and the program installed finds its norms there from any
// working directory. The uninstaller takes the program and the shortcut away and leaves
// the data, which may hold the doctor's own norms.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/processes.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct WineInstallerE2e : ::testing::Test {
  void SetUp() override {
    if (!fs::exists(VAND_WINE)) GTEST_SKIP() << "wine64 is not installed (" << VAND_WINE << ")";
    if (!fs::exists(VAND_WINDOWS_INSTALLER))
      GTEST_SKIP() << "the installer is not built (make windows, with nsis): " << VAND_WINDOWS_INSTALLER;
    if (!fs::exists(VAND_WINEPREFIX)) GTEST_SKIP() << "no wine prefix (make windows-test makes it): " VAND_WINEPREFIX;
    fs::copy(VAND_WINEPREFIX, prefix.Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override {
    if (fs::exists(prefix.Path() / "system.reg")) Wineserver("-k");
  }

  // Runs a Windows program in the prefix, in `dir`, and waits until every process of the
  // prefix has ended (an uninstaller goes on in a copy of itself); its exit status.
  int Wine(const std::string& arguments, const fs::path& dir, const std::string& redirections = "</dev/null") {
    const std::string command = "cd '" + dir.string() + "' && WINEPREFIX='" + prefix.Path().string() +
                                "' WINEDEBUG=-all '" VAND_WINE "' " + arguments + " " + redirections;
    const int status = std::system(command.c_str());
    Wineserver("-w");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Wineserver(const char* option) {
    const fs::path wineserver = fs::path(VAND_WINE).parent_path() / "wineserver";
    RunProgram({wineserver.string(), option}, EnvironmentWith({"WINEPREFIX=" + prefix.Path().string()}), 60s);
  }
  fs::path Drive() const { return prefix.Path() / "drive_c"; }

  TempDir prefix;
  TempDir elsewhere;  // a working directory without any norms
};

TEST_F(WineInstallerE2e, InstallsWhereWindowsKeepsThingsAndUninstallsThemAgain) {
  ASSERT_EQ(Wine("'" VAND_WINDOWS_INSTALLER "' /S", elsewhere.Path()), 0);
  const fs::path program = Drive() / "Program Files/Vandorisema/vandorisema.exe";
  const fs::path data = Drive() / "ProgramData/Vandorisema";
  const fs::path shortcut = Drive() / "ProgramData/Microsoft/Windows/Start Menu/Programs/Vandorisema/Vandorisema.lnk";
  ASSERT_TRUE(fs::exists(program));
  EXPECT_EQ(ReadFile(program), ReadFile(VAND_WINDOWS_EXE));
  EXPECT_EQ(ReadFile(data / "baza.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/baza.dat"));
  EXPECT_EQ(ReadFile(data / "valthelp.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/valthelp.dat"));
  EXPECT_TRUE(fs::exists(shortcut));
  EXPECT_FALSE(fs::exists(program.parent_path() / "baza.dat"));
  // The wineserver has ended, so the registry is on disk.
  constexpr const char* kUninstallKey = "Uninstall\\\\Vandorisema]";
  EXPECT_NE(ReadFile(prefix.Path() / "system.reg").find(kUninstallKey), std::string::npos);

  // The norms found in %PROGRAMDATA%: the numbers of the Linux program with the shipped norms.
  ASSERT_EQ(Wine("'C:\\Program Files\\Vandorisema\\vandorisema.exe' --dose 14 70 1 K 3,0", elsewhere.Path(),
                 ">windows.txt 2>err.txt </dev/null"),
            0)
      << elsewhere.Read("err.txt");
  TempDir linux;
  linux.CopyData("baza.dat");
  const std::string command = "cd '" + linux.Path().string() + "' && '" VAND_BINARY
                              "' --dose 14 70 1 K 3,0 >linux.txt 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string windows = elsewhere.Read("windows.txt");
  std::erase(windows, '\r');
  EXPECT_NE(windows.find("23.9"), std::string::npos) << windows;
  EXPECT_EQ(windows, linux.Read("linux.txt"));

  ASSERT_EQ(Wine("'C:\\Program Files\\Vandorisema\\uninstall.exe' /S", elsewhere.Path()), 0);
  EXPECT_FALSE(fs::exists(program));
  EXPECT_FALSE(fs::exists(program.parent_path()));
  EXPECT_FALSE(fs::exists(shortcut.parent_path()));
  EXPECT_TRUE(fs::exists(data / "baza.dat"));
  EXPECT_EQ(ReadFile(prefix.Path() / "system.reg").find(kUninstallKey), std::string::npos);
}

}  // namespace
}  // namespace vand::test
