// The installer run silently under wine, into a copy of the wine prefix of its own (whose
// Documents folder is a folder of the prefix, not the home it links to): for the user
// alone, for all users, and as an update of an older build in a folder of the doctor's
// choosing; then the uninstaller. What is looked at is what Windows would show: the files
// in their places, the uninstall entry's values, the Start-menu shortcut, and what stays.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/processes.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kUninstallKey = R"(Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vandorisema)";

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The values of a key in a registry file of wine (user.reg, system.reg) as the file
// spells them ("\"2.0\"", "dword:00000001"); empty when the key is not there.
std::map<std::string, std::string> RegistryValues(const fs::path& file, const std::string& key) {
  const std::string text = ReadFile(file);
  std::map<std::string, std::string> values;
  std::size_t at = text.find("\n[" + key + "]");
  if (at == std::string::npos) return values;
  at = text.find('\n', at + 1);
  while (at != std::string::npos && at + 1 < text.size() && text[at + 1] != '\n' && text[at + 1] != '[') {
    const std::size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end - at - 1);
    if (line.starts_with("\"")) {
      const std::size_t equals = line.find("\"=");
      values[line.substr(1, equals - 1)] = line.substr(equals + 2);
    }
    at = end;
  }
  return values;
}

// A path of the prefix as a registry file spells it in a string value.
std::string RegistryString(const std::string& windowsText) {
  std::string out = "\"";
  for (char ch : windowsText) {
    if (ch == '\\' || ch == '"') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// The strings of a shell link that the shell starts a program with.
struct ShellLink {
  std::u16string workingFolder, arguments;
};

ShellLink ReadShellLink(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8);
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const unsigned flags = u32(20);
  std::size_t at = u32(0);  // after the header
  if (flags & 0x01) at += 2 + u16(at);  // the target's item list
  if (flags & 0x02) at += u32(at);      // the target's location
  ShellLink link;
  std::u16string* strings[] = {nullptr, nullptr, &link.workingFolder, &link.arguments};
  const unsigned present[] = {0x04, 0x08, 0x10, 0x20};  // name, relative path, working folder, arguments
  const bool unicode = flags & 0x80;
  for (int i = 0; i < 4; ++i) {
    if (!(flags & present[i])) continue;
    const unsigned count = u16(at);
    at += 2;
    std::u16string text;
    for (unsigned c = 0; c < count; ++c, at += unicode ? 2 : 1)
      text += static_cast<char16_t>(unicode ? u16(at) : static_cast<unsigned char>(bytes.at(at)));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    if (strings[i]) *strings[i] = text;
  }
  return link;
}

// Whether a file holds the bytes of another, without printing either.
::testing::AssertionResult SameFile(const fs::path& file, const fs::path& original) {
  if (!fs::exists(file)) return ::testing::AssertionFailure() << file << " is not there";
  if (ReadFile(file) != ReadFile(original)) return ::testing::AssertionFailure() << file << " is not " << original;
  return ::testing::AssertionSuccess();
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct WineInstallerE2e : ::testing::Test {
  void SetUp() override {
    if (!fs::exists(VAND_WINE)) GTEST_SKIP() << "wine64 is not installed (" << VAND_WINE << ")";
    if (!fs::exists(VAND_WINDOWS_INSTALLER))
      GTEST_SKIP() << "the installer is not built (make windows, with nsis): " << VAND_WINDOWS_INSTALLER;
    if (!fs::exists(VAND_WINEPREFIX)) GTEST_SKIP() << "no wine prefix (make windows-test makes it): " VAND_WINEPREFIX;
    fs::copy(VAND_WINEPREFIX, prefix.Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const auto& entry : fs::directory_iterator(Drive() / "users"))
      if (entry.path().filename() != "Public") user = entry.path().filename().string();
    ASSERT_FALSE(user.empty());
    // Wine links the user's Documents to the home folder; the tests keep to the prefix.
    fs::remove(Profile() / "Documents");
    fs::create_directory(Profile() / "Documents");
  }
  void TearDown() override {
    if (fs::exists(prefix.Path() / "system.reg")) Wineserver("-k");
  }

  std::vector<std::string> Environment() const {
    // No menu entries of the desktop for the shortcuts the installer makes.
    return {"WINEPREFIX=" + prefix.Path().string(), "WINEDEBUG=-all", "WINEDLLOVERRIDES=winemenubuilder.exe=d"};
  }
  // Runs a Windows program in the prefix, in `dir`, and waits until every process of the
  // prefix has ended (an uninstaller goes on in a copy of itself); its exit status.
  int Wine(const std::string& arguments, const fs::path& dir, const std::string& redirections = "</dev/null") {
    std::string command = "cd '" + dir.string() + "' &&";
    for (const std::string& variable : Environment()) {
      const std::size_t equals = variable.find('=');
      command += " " + variable.substr(0, equals + 1) + "'" + variable.substr(equals + 1) + "'";
    }
    command += " '" VAND_WINE "' " + arguments + " " + redirections;
    const int status = std::system(command.c_str());
    Wineserver("-w");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Wineserver(const char* option) {
    const fs::path wineserver = fs::path(VAND_WINE).parent_path() / "wineserver";
    RunProgram({wineserver.string(), option}, EnvironmentWith({"WINEPREFIX=" + prefix.Path().string()}), 60s);
  }
  fs::path Drive() const { return prefix.Path() / "drive_c"; }
  fs::path Profile() const { return Drive() / "users" / user; }
  std::string WindowsProfile() const { return "C:\\users\\" + user; }
  fs::path UserRegistry() const { return prefix.Path() / "user.reg"; }
  fs::path MachineRegistry() const { return prefix.Path() / "system.reg"; }

  // The uninstall entry of an install whose program is in `folder` (as Windows spells it).
  void ExpectUninstallEntry(const fs::path& registry, const std::string& folder, const char* mode) {
    const std::map<std::string, std::string> values = RegistryValues(registry, kUninstallKey);
    const std::string uninstaller = "\"" + folder + "\\uninstall.exe\" " + mode;
    const std::map<std::string, std::string> expected = {
        {"DisplayName", "\"Vandorisema\""},
        {"DisplayVersion", "\"" VAND_PROJECT_VERSION "\""},
        {"Publisher", "\"The Vandorisema developers\""},
        {"DisplayIcon", RegistryString(folder + "\\vandorisema.exe,0")},
        {"InstallLocation", RegistryString(folder)},
        {"UninstallString", RegistryString(uninstaller)},
        {"QuietUninstallString", RegistryString(uninstaller + " /S")},
    };
    for (const auto& [name, value] : expected) {
      const auto found = values.find(name);
      EXPECT_TRUE(found != values.end() && found->second == value)
          << name << " is " << (found == values.end() ? "missing" : found->second) << ", not " << value;
    }
    // The size in KB, about that of the program and its data.
    ASSERT_TRUE(values.contains("EstimatedSize"));
    const unsigned long kilobytes = std::stoul(values.at("EstimatedSize").substr(std::strlen("dword:")), nullptr, 16);
    EXPECT_GE(kilobytes, fs::file_size(VAND_WINDOWS_EXE) / 1024);
    EXPECT_LE(kilobytes, 4 * fs::file_size(VAND_WINDOWS_EXE) / 1024);
  }

  // The shortcut: a console of 80 x 25 running the installed program, started in the profile
  // of whoever opens it, the program asked to go on to that user's Documents.
  void ExpectShortcut(const fs::path& link, const std::string& program) {
    ASSERT_TRUE(fs::exists(link));
    const ShellLink read = ReadShellLink(link);
    EXPECT_EQ(Utf8(read.workingFolder), "%USERPROFILE%");
    EXPECT_EQ(Utf8(read.arguments), "/c \"set \"VANDORISEMA_START_IN=Documents\" & title Vandorisema & "
                                     "mode con cols=80 lines=25 & \"" + program + "\"\"");
  }

  TempDir prefix;
  TempDir elsewhere;  // a working directory without any norms
  std::string user;
};

TEST_F(WineInstallerE2e, ForTheUserAloneWithoutAdministratorAndUninstalledKeepingTheDoctorsFiles) {
  ASSERT_EQ(Wine("'" VAND_WINDOWS_INSTALLER "' /S", elsewhere.Path()), 0);
  const fs::path folder = Profile() / "AppData/Local/Programs/Vandorisema";
  const fs::path data = Profile() / "AppData/Roaming/Vandorisema";
  const fs::path shortcut = Profile() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vandorisema/Vandorisema.lnk";
  const std::string windowsFolder = WindowsProfile() + "\\AppData\\Local\\Programs\\Vandorisema";
  EXPECT_TRUE(SameFile(folder / "vandorisema.exe", VAND_WINDOWS_EXE));
  EXPECT_EQ(ReadFile(folder / "dose.schema.json"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/dose.schema.json"));
  EXPECT_NE(ReadFile(folder / "LICENSE.txt").find("GNU GENERAL PUBLIC LICENSE\r\n                       Version 3"),
            std::string::npos);
  EXPECT_EQ(ReadFile(data / "baza.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/baza.dat"));
  EXPECT_EQ(ReadFile(data / "valthelp.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/valthelp.dat"));
  EXPECT_FALSE(fs::exists(Drive() / "Program Files/Vandorisema"));
  ExpectUninstallEntry(UserRegistry(), windowsFolder, "/CurrentUser");
  EXPECT_TRUE(RegistryValues(MachineRegistry(), kUninstallKey).empty());
  ExpectShortcut(shortcut, windowsFolder + "\\vandorisema.exe");
  EXPECT_FALSE(RegistryValues(UserRegistry(), "Console\\\\Vandorisema").empty());

  {
    // Opened as the shortcut opens it: cmd in the profile, with the shortcut's own command.
    // The norms are found in %APPDATA% and the sheet goes to Documents\Vandorisema.
    PtySession pty;
    pty.Start({VAND_WINE, "cmd.exe"}, Profile(), 25, 80, DefaultTerminalEnvironment(Environment()));
    ASSERT_TRUE(Shows(pty, ">", 20s)) << pty.ScreenText();
    ASSERT_TRUE(pty.WaitForQuiet(500ms, 10s));
    pty.Send("cmd " + Utf8(ReadShellLink(shortcut).arguments) + "\r");
    ConsultationKeys keys;
    ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title, 20s)) << pty.ScreenText();
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::Results));
    ASSERT_TRUE(pty.WaitForQuiet(300ms, 10s));
    EXPECT_TRUE(ShowsSodiumResults(pty)) << pty.ScreenText();
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Results, ConsultationScreen::FileName));
    pty.Send("result.txt\r");
    ASSERT_TRUE(Shows(pty, "Для какого иона pасчет?", 10s));
    EXPECT_EQ(ReadFile(Profile() / "Documents/Vandorisema/result.txt"), FixtureBytes("core", "sheet_sodium.txt"));
    pty.Send("\x1b");
    ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("⢸") != std::string::npos; }, 10s));
    ASSERT_TRUE(pty.WaitForQuiet(300ms, 10s));
    pty.Send("q");
    // Back at the prompt of cmd. (Wine's console does not draw the old screen again when it
    // is shown again; that it is there untouched is tested through the console itself.)
    ASSERT_TRUE(Shows(pty, WindowsProfile() + ">", 20s)) << pty.ScreenText();
    ASSERT_TRUE(pty.WaitForQuiet(300ms, 10s));
    pty.Send("exit\r");
    EXPECT_TRUE(EndsAs(pty.WaitExit(20s), Exit::Code(0)));
    Wineserver("-w");
  }

  ASSERT_EQ(Wine("'" + windowsFolder + "\\uninstall.exe' /CurrentUser /S", elsewhere.Path()), 0);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(shortcut.parent_path()));
  EXPECT_FALSE(fs::exists(data / "valthelp.dat"));
  EXPECT_TRUE(RegistryValues(UserRegistry(), kUninstallKey).empty());
  EXPECT_TRUE(RegistryValues(UserRegistry(), "Console\\\\Vandorisema").empty());
  // A silent uninstall keeps the doctor's norms and sheets.
  EXPECT_EQ(ReadFile(data / "baza.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/baza.dat"));
  EXPECT_EQ(ReadFile(Profile() / "Documents/Vandorisema/result.txt"), FixtureBytes("core", "sheet_sodium.txt"));
}

TEST_F(WineInstallerE2e, ForAllUsersInProgramFilesWithTheDataInProgramData) {
  ASSERT_EQ(Wine("'" VAND_WINDOWS_INSTALLER "' /S /AllUsers", elsewhere.Path()), 0);
  const fs::path program = Drive() / "Program Files/Vandorisema/vandorisema.exe";
  const fs::path data = Drive() / "ProgramData/Vandorisema";
  const fs::path shortcut = Drive() / "ProgramData/Microsoft/Windows/Start Menu/Programs/Vandorisema/Vandorisema.lnk";
  EXPECT_TRUE(SameFile(program, VAND_WINDOWS_EXE));
  EXPECT_EQ(ReadFile(data / "baza.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/baza.dat"));
  EXPECT_EQ(ReadFile(data / "valthelp.dat"), ReadFile(fs::path(VAND_SOURCE_DIR) / "data/valthelp.dat"));
  EXPECT_FALSE(fs::exists(program.parent_path() / "baza.dat"));
  EXPECT_FALSE(fs::exists(Profile() / "AppData/Local/Programs/Vandorisema"));
  ExpectUninstallEntry(MachineRegistry(), "C:\\Program Files\\Vandorisema", "/AllUsers");
  EXPECT_TRUE(RegistryValues(UserRegistry(), kUninstallKey).empty());
  ExpectShortcut(shortcut, "C:\\Program Files\\Vandorisema\\vandorisema.exe");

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

  ASSERT_EQ(Wine("'C:\\Program Files\\Vandorisema\\uninstall.exe' /AllUsers /S", elsewhere.Path()), 0);
  EXPECT_FALSE(fs::exists(program.parent_path()));
  EXPECT_FALSE(fs::exists(shortcut.parent_path()));
  EXPECT_FALSE(fs::exists(data / "valthelp.dat"));
  EXPECT_TRUE(fs::exists(data / "baza.dat"));
  EXPECT_TRUE(RegistryValues(MachineRegistry(), kUninstallKey).empty());
}

// An older build installed into a folder of the doctor's choosing, with norms of the
// doctor's own; the update, given no folder, replaces that copy where it is.
TEST_F(WineInstallerE2e, AnUpdateReplacesTheOlderCopyInItsOwnFolderAndKeepsTheDoctorsNorms) {
  if (!fs::exists(VAND_MAKENSIS)) GTEST_SKIP() << "makensis is not installed";
  // The older build: the same files but a program of other bytes and an older version.
  const fs::path olderStage = prefix.Path() / "older/Vandorisema";
  fs::create_directories(olderStage.parent_path());
  fs::copy(VAND_WINDOWS_STAGE, olderStage, fs::copy_options::recursive);
  WriteFile(olderStage / "vandorisema.exe", ReadFile(olderStage / "vandorisema.exe") + "an older build");
  const fs::path older = prefix.Path() / "older/setup.exe";
  ASSERT_TRUE(RunProgram({VAND_MAKENSIS, "-V1", "-INPUTCHARSET", "UTF8", "-DVERSION=1.9", "-DSTAGE=" + olderStage.string(),
                          "-DICON=" VAND_WINDOWS_ICO, "-DOUTFILE=" + older.string(), VAND_SOURCE_DIR "/packaging/windows/installer.nsi"},
                         EnvironmentWith({}), 120s)
                  .Succeeded());

  ASSERT_EQ(Wine("'" + older.string() + "' /S '/D=C:\\Врачи\\Вандорисема'", elsewhere.Path()), 0);
  const fs::path chosen = Drive() / "Врачи/Вандорисема";
  ASSERT_TRUE(fs::exists(chosen / "vandorisema.exe"));
  EXPECT_EQ(RegistryValues(UserRegistry(), kUninstallKey)["DisplayVersion"], "\"1.9\"");
  const fs::path norms = Profile() / "AppData/Roaming/Vandorisema/baza.dat";
  const std::string own = ReadFile(norms) + "\r\n";
  WriteFile(norms, own);

  ASSERT_EQ(Wine("'" VAND_WINDOWS_INSTALLER "' /S", elsewhere.Path()), 0);
  EXPECT_TRUE(SameFile(chosen / "vandorisema.exe", VAND_WINDOWS_EXE));
  EXPECT_TRUE(fs::exists(chosen / "uninstall.exe"));
  EXPECT_FALSE(fs::exists(Profile() / "AppData/Local/Programs/Vandorisema"));
  EXPECT_EQ(RegistryValues(UserRegistry(), kUninstallKey)["DisplayVersion"], "\"" VAND_PROJECT_VERSION "\"");
  EXPECT_EQ(ReadFile(norms), own);
  EXPECT_EQ(ReadFile(Profile() / "AppData/Roaming/Vandorisema/valthelp.dat"),
            ReadFile(fs::path(VAND_SOURCE_DIR) / "data/valthelp.dat"));
}

// A copy for all users as the earlier installers left it: Program Files, the data in
// %PROGRAMDATA%, an uninstall entry under HKLM with only a name and the uninstaller.
TEST_F(WineInstallerE2e, AnUpdateOfTheCopyAnEarlierInstallerLeftForAllUsersReplacesIt) {
  const fs::path folder = Drive() / "Program Files/Vandorisema";
  fs::create_directories(folder);
  WriteFile(folder / "vandorisema.exe", ReadFile(VAND_WINDOWS_EXE) + "an older build");
  const fs::path norms = Drive() / "ProgramData/Vandorisema/baza.dat";
  fs::create_directories(norms.parent_path());
  const std::string own = ReadFile(fs::path(VAND_SOURCE_DIR) / "data/baza.dat") + "\r\n";
  WriteFile(norms, own);
  const std::string key = R"("HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vandorisema")";
  ASSERT_EQ(Wine("reg add " + key + " /v DisplayName /d Vandorisema /f", elsewhere.Path(), ">/dev/null 2>&1"), 0);
  ASSERT_EQ(Wine("reg add " + key + R"( /v UninstallString /d "C:\Program Files\Vandorisema\uninstall.exe" /f)",
                 elsewhere.Path(), ">/dev/null 2>&1"),
            0);

  ASSERT_EQ(Wine("'" VAND_WINDOWS_INSTALLER "' /S", elsewhere.Path()), 0);
  EXPECT_TRUE(SameFile(folder / "vandorisema.exe", VAND_WINDOWS_EXE));
  EXPECT_FALSE(fs::exists(Profile() / "AppData/Local/Programs/Vandorisema"));
  ExpectUninstallEntry(MachineRegistry(), "C:\\Program Files\\Vandorisema", "/AllUsers");
  EXPECT_TRUE(RegistryValues(UserRegistry(), kUninstallKey).empty());
  EXPECT_EQ(ReadFile(norms), own);
}

// The portable zip: the program, its data, the README and the GNU GPL itself.
TEST(PortableZip, CarriesTheProgramItsDataTheReadmeAndTheLicence) {
  if (!fs::exists(VAND_WINDOWS_ZIP)) GTEST_SKIP() << "the zip is not built (make windows): " VAND_WINDOWS_ZIP;
  TempDir dir;
  const ProgramRun unpacked = RunProgram(
      {"python3", "-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])", VAND_WINDOWS_ZIP,
       dir.Path().string()},
      EnvironmentWith({}), 60s, true);
  ASSERT_TRUE(unpacked.Succeeded()) << unpacked.output;
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir.Path()).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Vandorisema/LICENSE.txt", "Vandorisema/README.txt", "Vandorisema/baza.dat",
                                             "Vandorisema/dose.schema.json", "Vandorisema/valthelp.dat",
                                             "Vandorisema/vandorisema.exe"}));
  const fs::path folder = dir.Path() / "Vandorisema";
  std::string licence = ReadFile(folder / "LICENSE.txt");
  EXPECT_TRUE(licence.starts_with("                    GNU GENERAL PUBLIC LICENSE\r\n                       Version 3, 29 June 2007"));
  std::erase(licence, '\r');
  EXPECT_EQ(licence, ReadFile("/usr/share/common-licenses/GPL-3"));
  EXPECT_NE(ReadFile(folder / "README.txt").find("GNU General Public License"), std::string::npos);
  EXPECT_TRUE(SameFile(folder / "vandorisema.exe", VAND_WINDOWS_EXE));
}

}  // namespace
}  // namespace vand::test
