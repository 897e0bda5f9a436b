// The Windows program under wine in the pseudo-terminal of the end-to-end tests: wine's
// console turns the console API into terminal sequences, read back through libvterm.
// Wine's console is not a real Windows console: it cannot be resized from the program
// (the 80 x 25 notice and the resize repaint are left to the backend's own seams in
// tests/windows/console_test.cpp), has no speaker, and no printer: its prefix knows none.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

// A program run without a terminal in `folder` by the shell, as a user's script runs it:
// `variables` set before it, the wine prefix of the tests, `tail` its arguments and
// redirections. Its exit status, or -1 when it did not exit.
int RunInShell(const std::filesystem::path& folder, const std::string& variables, const std::string& program,
               const std::string& tail) {
  const std::string command = "cd '" + folder.string() + "' && " + variables + " WINEPREFIX='" VAND_WINEPREFIX
                              "' WINEDEBUG=-all " + program + " " + tail;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct WineE2e : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(VAND_WINE)) GTEST_SKIP() << "wine64 is not installed (" << VAND_WINE << ")";
    if (!std::filesystem::exists(VAND_WINDOWS_EXE))
      GTEST_SKIP() << "the Windows program is not built (make windows): " << VAND_WINDOWS_EXE;
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
  }
  void Start(std::vector<std::string> changes = {}) {
    changes.push_back("WINEPREFIX=" VAND_WINEPREFIX);
    changes.push_back("WINEDEBUG=-all");
    pty.Start({VAND_WINE, VAND_WINDOWS_EXE}, dir.Path(), 25, 80, DefaultTerminalEnvironment(changes));
  }
  // Wine's first screen takes its time: the whole wine server starts.
  void Expect(std::string_view text) { ASSERT_TRUE(Shows(pty, text, 10s)); }
  void Settle() { ASSERT_TRUE(pty.WaitForQuiet(300ms, 10s)); }

  TempDir dir;
  PtySession pty;
  ConsultationKeys keys;
};

TEST_F(WineE2e, AConsultationSavedWithHelpAndF10EndsThroughTheClosingDrawing) {
  Start();
  // The title names the Windows program, within the frame of the Linux one.
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title, 10s));
  EXPECT_EQ(pty.Find("│ Версия 2.0 для консолей Windows. │"), (Position{8, 25})) << pty.ScreenText();
  EXPECT_EQ(pty.Find("└──────────────────────────────────┘"), (Position{9, 25}));
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  // F1: the help on the age list's topic; Esc back to the list.
  pty.SendKey(Key::F1);
  Expect("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ");
  Settle();
  pty.Send("\x1b");
  Expect("Выбеpите возpаст");
  Settle();
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::AgeList, ConsultationScreen::Results));
  Settle();
  EXPECT_TRUE(ShowsSodiumResults(pty)) << pty.ScreenText();
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Results, ConsultationScreen::FileName));
  pty.Send("result.txt\r");
  Expect("Для какого иона pасчет?");
  // Byte for byte the sheet of the Linux program for the same consultation.
  EXPECT_EQ(dir.Read("result.txt"), FixtureBytes("core", "sheet_sodium.txt"));
  Settle();
  // F10 in the ion list goes back a step, to the hours; answered again, the ion list.
  pty.SendKey(Key::F10);
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Hours, 10s));
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Hours, ConsultationScreen::IonList));
  Settle();
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("⢸") != std::string::npos; }, 10s))
      << pty.ScreenText();
  Settle();
  pty.Send("q");
  EXPECT_TRUE(EndsAs(pty.WaitExit(20s), Exit::Code(0)));
}

// A print that arrives is in wine_print_e2e_test.cpp; the print's wait and the cancelling
// of a job given up are tested through the spooling's seam among the Windows unit tests.
TEST_F(WineE2e, PrintingWithoutAPrinterIsExplainedAndTheResultsAreKept) {
  Start();
  keys.print = true;
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::OutputList));
  Answer(pty, keys, ConsultationScreen::OutputList);
  Expect("Устpойство недоступно");
  Settle();
  pty.Send("\r");
  // The output list again, over the results it keeps.
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::OutputList, 10s));
  EXPECT_TRUE(ShowsSodiumResults(pty)) << pty.ScreenText();
}

TEST_F(WineE2e, OutputToAFileIsRefusedWithAMessageAndAFailingExit) {
  EXPECT_EQ(RunInShell(dir.Path(), "", "'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", ">out.txt 2>err.txt </dev/null"), 1);
  EXPECT_NE(dir.Read("err.txt").find("the output is not a console"), std::string::npos) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("out.txt"), "");
}

// The console's own screen buffers: the tests of the console's screen among the Windows unit
// tests need a console, which wine gives a program only in a terminal.
TEST_F(WineE2e, TheConsolesOldScreenComesBackUntouched) {
  const std::string tests = std::filesystem::path(VAND_WINDOWS_EXE).parent_path() / "vandorisema_win_tests.exe";
  pty.Start({VAND_WINE, tests, "--gtest_filter=ConsoleScreen.*", "--gtest_output=xml:screen.xml"}, dir.Path(), 25, 80,
            DefaultTerminalEnvironment({"WINEPREFIX=" VAND_WINEPREFIX, "WINEDEBUG=-all"}));
  EXPECT_TRUE(EndsAs(pty.WaitExit(30s), Exit::Code(0))) << pty.ScreenText();
  const std::string report = dir.Read("screen.xml");
  EXPECT_NE(report.find("tests=\"1\" failures=\"0\" disabled=\"0\" skipped=\"0\""), std::string::npos) << report;
}

// --dose answers without a console, as the Linux program does, with the line ends of Windows.
TEST_F(WineE2e, DoseOnTheCommandLineAnswersAsOnLinux) {
  const auto run = [&](const std::string& program, const std::string& out) {
    EXPECT_EQ(RunInShell(dir.Path(), "", program, "--dose 14 70 1 K 3,0 >" + out + " 2>err.txt </dev/null"), 0)
        << program;
  };
  run("'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", "windows.txt");
  run("'" VAND_BINARY "'", "linux.txt");
  std::string windows = dir.Read("windows.txt");
  std::erase(windows, '\r');
  EXPECT_NE(windows.find("23.9"), std::string::npos) << windows;
  EXPECT_EQ(windows, dir.Read("linux.txt"));
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The arguments reach the program as they were typed, never through the ANSI code page:
// full-width digits and letters are no digits or options, and Cyrillic comes back intact
// in the message, as on Linux.
TEST_F(WineE2e, ArgumentsAreReadAsTypedAndRefusedAsOnLinux) {
  const auto run = [&](const std::string& program, const std::string& arguments) {
    const int status = RunInShell(dir.Path(), "LC_ALL=C.UTF-8", program, arguments + " >out.txt 2>err.txt </dev/null");
    std::string err = dir.Read("err.txt");
    std::erase(err, '\r');
    return std::pair{status, err};
  };
  for (const char* arguments : {"－－ｈｅｌｐ", "--dose １３ ７０ ２４ Ｎａ １１０ --json", "--вздор",
                                "--dose 13 70 24 Калий"}) {
    const auto [status, err] = run("'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", arguments);
    EXPECT_EQ(status, 2) << arguments;
    EXPECT_EQ(dir.Read("out.txt"), "") << arguments;
    // The mistake is told alike; the forms after it are each machine's own.
    const auto [linuxStatus, linuxErr] = run("'" VAND_BINARY "'", arguments);
    EXPECT_EQ(std::pair(status, FirstLine(err)), std::pair(linuxStatus, FirstLine(linuxErr))) << arguments;
  }
  EXPECT_NE(run("'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", "--вздор").second.find("'--вздор'"), std::string::npos);

  // The console is the only screen here: --window is no option, and the help says where
  // this machine keeps its data.
  const auto [status, err] = run("'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", "--window");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "vandorisema: unknown argument '--window'\nusage: vandorisema [--help | --version]\n"
                 "       vandorisema --dose AGE MASS HOURS ION [CONC] [--json]\n");
  EXPECT_EQ(run("'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", "--help").first, 0);
  const std::string help = dir.Read("out.txt");
  EXPECT_NE(help.find("%APPDATA%\\Vandorisema"), std::string::npos) << help;
  EXPECT_EQ(help.find("--window"), std::string::npos) << help;
  EXPECT_EQ(help.find("XDG"), std::string::npos) << help;
}

// A name typed in Cyrillic is the file's name, in a working folder whose name the
// screen's code page cannot spell.
TEST_F(WineE2e, ACyrillicNameTypedIsSavedUnderTheSameLetters) {
  const std::filesystem::path work = dir.Path() / "測試";
  std::filesystem::create_directory(work);
  dir.CopyData("baza.dat", "測試");
  pty.Start({VAND_WINE, VAND_WINDOWS_EXE}, work, 25, 80,
            DefaultTerminalEnvironment({"WINEPREFIX=" VAND_WINEPREFIX, "WINEDEBUG=-all"}));
  keys.fileName = "лист.txt";
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::FileName));
  pty.Send(keys.fileName);
  Expect("Введите название файла? лист.txt");
  pty.Send("\r");
  Expect("Для какого иона pасчет?");
  EXPECT_EQ(ReadFile(work / "лист.txt"), FixtureBytes("core", "sheet_sodium.txt"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(work)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"baza.dat", "лист.txt"}));
}

// The portable program unpacked into a folder whose name the screen's code page cannot
// spell, started from another such folder, finds the norms beside itself.
TEST_F(WineE2e, TheProgramInAFolderOutsideTheCodePageFindsItsData) {
  const auto dose = [](const std::string& program, const std::filesystem::path& from) {
    EXPECT_EQ(RunInShell(from, "", program, "--dose 14 70 1 K 3,0 >out.txt 2>err.txt </dev/null"), 0)
        << program << "\n" << ReadFile(from / "err.txt");
    std::string out = ReadFile(from / "out.txt");
    std::erase(out, '\r');
    return out;
  };
  const std::string onLinux = dose("'" VAND_BINARY "'", dir.Path());
  ASSERT_NE(onLinux.find("23.9"), std::string::npos) << onLinux;
  for (const char* folder : {"Médecin", "Віктор", "測試"}) {
    SCOPED_TRACE(folder);
    const std::filesystem::path unpacked = dir.Path() / folder;
    const std::filesystem::path work = unpacked / folder;
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(VAND_WINDOWS_EXE, unpacked / "vandorisema.exe");
    dir.CopyData("baza.dat", folder);
    EXPECT_EQ(dose("'" VAND_WINE "' '" + (unpacked / "vandorisema.exe").string() + "'", work), onLinux);
  }
}

// Without gettext, the Windows program carries the Russian catalogue and chooses the
// language as the Linux program does: its messages are the Linux program's in each case.
TEST_F(WineE2e, MessagesInTheLanguageTheLinuxProgramChooses) {
  for (const char* variables : {"LANG=ru_RU.UTF-8", "LANGUAGE=en:ru LANG=ru_RU.UTF-8", "LANGUAGE=ru LANG=en_US.UTF-8",
                                "LC_ALL=C.UTF-8 LANG=ru_RU.UTF-8"}) {
    SCOPED_TRACE(variables);
    const auto run = [&](const std::string& program, const std::string& out) {
      EXPECT_EQ(RunInShell(dir.Path(), std::string("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES ") + variables, program,
                           "--dose 14 70 1 Cl >/dev/null 2>" + out + " </dev/null"),
                2)
          << program;
    };
    run("'" VAND_WINE "' '" VAND_WINDOWS_EXE "'", "windows.txt");
    run("'" VAND_BINARY "'", "linux.txt");
    std::string windows = dir.Read("windows.txt");
    std::erase(windows, '\r');
    EXPECT_NE(windows.find("Cl"), std::string::npos) << windows;
    EXPECT_EQ(windows, dir.Read("linux.txt"));
  }
}

}  // namespace
}  // namespace vand::test
