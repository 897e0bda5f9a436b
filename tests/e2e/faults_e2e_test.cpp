// Failures of files and devices met by the real program in a pseudo-terminal: each one
// ends in its explanation inside the alert box and a program that works on afterwards,
// or, where no explanation exists, in the crash report. The faults are chosen so that
// they hold for root as well, since the tests run as root in CI.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "text/cp866.h"
#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Screen = ConsultationScreen;

constexpr auto kWait = 5s;  // generous: the suite runs in parallel on small machines

struct Explanation {
  const char* english;
  int englishColumn;
  const char* russian;
  int russianColumn;
};

const Explanation kPathFileAccess{"Path/File access error", 29, "Ошибка в пути доступа к файлу", 26};
const Explanation kDiskFull{"Disk full (Диск заполнен)", 29, "Нет достаточного места на диске", 26};
const Explanation kPathNotFound{"Path not found (Путь не найден)", 26, "Указанный путь не найден", 29};
const Explanation kPermissionDenied{"Permission denied (Нет разрешения)", 24, "Попытка записи на защищенный диск", 24};
const Explanation kDeviceUnavailable{"Device unavailable", 33, "Устpойство недоступно (не существует)", 23};
const Explanation kDeviceFault{"Device fault (Отказ устройства)", 26, "Аппаратная ошибка или неисправность", 24};
const Explanation kBadFileMode{"Bad file mode", 35, "Непpавильный (плохой) тип (вид) файла", 23};
const Explanation kOverflow{"Overflow (Переполнение)", 30, "Получено слишком большое число", 27};

constexpr const char* kTitle = "Расчет коррекции электролитного баланса";
constexpr const char* kResults = "РЕЗУЛЬТАТЫ  РАСЧЕТОВ";
constexpr const char* kSaveItem = "Сохpанить pезультаты в файле";
constexpr const char* kFileNamePrompt = "Введите название файла?";

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct FaultsE2e : ::testing::Test {
  void SetUp() override { dir.CopyData("baza.dat"); }

  // A new run of the program; a run before it is ended first.
  void Start(const std::vector<std::string>& argv = {VAND_BINARY},
             const std::vector<std::string>& env = DefaultTerminalEnvironment()) {
    session.reset();
    session = std::make_unique<PtySession>();
    session->Start(argv, dir.Path(), 25, 80, env);
  }
  PtySession& pty() { return *session; }

  void Expect(std::string_view text) { ASSERT_TRUE(Shows(pty(), text, kWait)); }

  void ToAgeList() { ASSERT_TRUE(PlayConsultation(pty(), sodium, Screen::Title, Screen::AgeList)); }

  // Age group 14, 70 kg, 12 hours, sodium at 130 mmol/l, on through the results to the
  // output list.
  void ToOutputList() { ASSERT_TRUE(PlayConsultation(pty(), sodium, Screen::Title, Screen::OutputList)); }

  // From the output list.
  void Print() {
    ConsultationKeys keys = sodium;
    keys.print = true;
    Answer(pty(), keys, Screen::OutputList);
  }

  void SaveAs(std::string_view name) {
    ToOutputList();
    SaveFromList(name);
  }

  void SaveFromList(std::string_view name) {
    ConsultationKeys keys = sodium;
    keys.fileName = name;
    Answer(pty(), keys, Screen::OutputList);
    Expect(kFileNamePrompt);
    Answer(pty(), keys, Screen::FileName);
  }

  void WaitUntilGone(std::string_view text) {
    ASSERT_TRUE(pty().WaitFor([&](const PtySession& p) { return !p.Find(text); }, kWait)) << pty().ScreenText();
  }

  // A key after an explained output failure brings the output list back over the same
  // results, with the first item chosen.
  void ExpectOutputListBack(const Explanation& e) {
    pty().Send(" ");
    // The screen may reach the terminal in pieces: wait for all of it.
    const auto back = [&](const PtySession& p) {
      return !p.Find(e.english) && p.Find(kSaveItem) && p.Find(kResults) &&
             p.Find("10% p-p хлоpида натpия.");  // the sodium results
    };
    ASSERT_TRUE(pty().WaitFor(back, kWait)) << pty().ScreenText();
    EXPECT_TRUE(pty().IsRunning());
  }

  // The English line on row 12 and the Russian line on row 13, each at its column.
  void ExpectExplained(const Explanation& e) {
    // The box may reach the terminal in pieces: wait for its last line before looking.
    const auto shown = [&](const PtySession& p) { return p.Find(e.english) && p.Find(e.russian); };
    ASSERT_TRUE(pty().WaitFor(shown, kWait)) << pty().ScreenText();
    EXPECT_EQ(pty().Find(e.english), (Position{12, e.englishColumn})) << pty().ScreenText();
    EXPECT_EQ(pty().Find(e.russian), (Position{13, e.russianColumn})) << pty().ScreenText();
  }

  // A key after the explanation starts over at the title screen, and a new consultation
  // answers its keys.
  void ExpectWorkingAfterwards() {
    pty().Send(" ");
    ASSERT_TRUE(PlayConsultation(pty(), sodium, Screen::Title, Screen::BodyMass));
    EXPECT_TRUE(pty().IsRunning());
  }

  TempDir dir;
  std::unique_ptr<PtySession> session;
  const ConsultationKeys sodium;
};

TEST_F(FaultsE2e, NormsFileThatIsADirectoryIsExplainedBeforeTheTitle) {
  fs::remove(dir / "baza.dat");
  fs::create_directory(dir / "baza.dat");
  Start();
  ExpectExplained(kPathFileAccess);
  EXPECT_FALSE(pty().Find(kTitle).has_value());
  ExpectWorkingAfterwards();
}

TEST_F(FaultsE2e, HelpFileThatIsADirectoryIsExplained) {
  fs::create_directory(dir / "valthelp.dat");
  Start();
  ToAgeList();
  pty().SendKey(Key::F1);
  ExpectExplained(kPathFileAccess);
  ExpectWorkingAfterwards();
}

struct SaveFault {
  const char* why;
  const char* name;
  Explanation explanation;
};

// Each name is refused by the file system whoever runs the program.
const SaveFault kSaveFaults[] = {
    {"AMissingDirectory", "nodir/a.txt", kPathNotFound},  // ENOENT on creating
    {"ADirectoryOfThatName", "sub", kPathFileAccess},     // the directory "sub" made below
    // sysfs lets nobody create a file: EACCES where it is mounted read-write, EROFS where
    // it is read-only (as in most containers); both are a write-protected disk.
    {"AProtectedFileSystem", "/sys/x", kPermissionDenied},
    // procfs has no way to create a file and answers ENOENT, as for a missing directory.
    {"AFileSystemWithoutFiles", "/proc/x", kPathNotFound},
    // Links that point at each other, on the way to the file.
    {"ALoopOfLinks", "l1/x", kPathFileAccess},
};

void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.why << " (" << c.name << ")"; }

struct FailingSave : FaultsE2e, ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailingSave, IsExplainedAndLeavesNothingBehind) {
  fs::create_directory(dir / "sub");
  fs::create_symlink("l2", dir / "l1");
  fs::create_symlink("l1", dir / "l2");
  Start();
  SaveAs(GetParam().name);
  ExpectExplained(GetParam().explanation);
  ExpectOutputListBack(GetParam().explanation);
  // No half-written sheet, no temporary file, no crash report.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"baza.dat", "l1", "l2", "sub"}));
}

INSTANTIATE_TEST_SUITE_P(, FailingSave, ::testing::ValuesIn(kSaveFaults),
                         [](const auto& info) { return std::string(info.param.why); });

struct PrintFault {
  const char* why;
  const char* lp;  // the script of the stand-in for lp, or none at all
  Explanation explanation;
};

const PrintFault kPrintFaults[] = {
    {"NoPrintSpooler", nullptr, kDeviceUnavailable},
    // It notes what it was given, so that the test knows it ran.
    {"ASpoolerThatFails", "printf '%s' \"$*\" > lp-called\nexit 1\n", kDeviceFault},
};

void PrintTo(const PrintFault& c, std::ostream* os) { *os << c.why; }

struct FailingPrint : FaultsE2e, ::testing::WithParamInterface<PrintFault> {};

// The doctor is told, and the results stay: the output list comes back over them, and
// the sheet can be saved instead.
TEST_P(FailingPrint, IsExplainedAndKeepsTheResults) {
  // PATH holds only a directory of the test's own, so no lp of the machine can answer.
  const fs::path bin = dir / "bin";
  fs::create_directory(bin);
  if (GetParam().lp) StandInLp(dir, GetParam().lp);
  Start({VAND_BINARY}, DefaultTerminalEnvironment({"PATH=" + bin.string()}));
  ToOutputList();
  ASSERT_TRUE(pty().WaitForQuiet(150ms));  // the list drawn whole
  const std::string results = pty().ScreenText();
  Print();
  ExpectExplained(GetParam().explanation);
  if (GetParam().lp) {
    EXPECT_EQ(dir.Read("lp-called"), "-t Вандорисема: Натpий -o document-format=text/plain");
  }
  // A key: the output list over the same results, the box gone without a trace.
  pty().Send(" ");
  ASSERT_TRUE(ShowsAgain(pty(), results));
  pty().SendKey(Key::End);
  pty().Send("\r");
  Expect("Введите название файла?");
  pty().Send("res.txt\r");
  Expect("Для какого иона pасчет?");
  EXPECT_EQ(dir.Read("res.txt"), FixtureBytes("core", "sheet_sodium.txt"));
}

INSTANTIATE_TEST_SUITE_P(, FailingPrint, ::testing::ValuesIn(kPrintFaults),
                         [](const auto& info) { return std::string(info.param.why); });

// A parent may hand down SIGCHLD ignored and stop signals blocked: the print is still
// waited for and taken as printed, and a stop still ends the program.
TEST_F(FaultsE2e, SignalsHandedDownIgnoredOrBlockedChangeNothing) {
  const fs::path bin = StandInLp(dir, "/bin/cat > printed\n");
  Start({"/usr/bin/env", "--ignore-signal=CHLD", "--block-signal=TERM", VAND_BINARY},
        DefaultTerminalEnvironment({"PATH=" + bin.string()}));
  ToOutputList();
  Print();
  Expect("Для какого иона pасчет?");
  EXPECT_FALSE(pty().Find("Device")) << pty().ScreenText();
  EXPECT_EQ(dir.Read("printed"), Cp866TextToUtf8(FixtureBytes("core", "sheet_sodium.txt")));
  pty().Signal(SIGTERM);
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty(), Exit::Signal(SIGTERM), kWait));
}

// What lp says on its output and error never reaches the screen.
TEST_F(FaultsE2e, ASpoolerThatTalksLeavesTheScreenAlone) {
  const fs::path bin = StandInLp(dir,
                                 "/bin/cat > printed\necho 'request id is pdf-1 (0 file(s))'\necho 'lp: warning' >&2\n"
                                 "printf '\\033[2J\\033[1;1HJUNK' >&2\n");
  Start({VAND_BINARY}, DefaultTerminalEnvironment({"PATH=" + bin.string()}));
  ToOutputList();
  Print();
  Expect("Для какого иона pасчет?");
  ASSERT_TRUE(pty().WaitForQuiet(200ms));
  for (const char* talk : {"request id", "warning", "JUNK"}) EXPECT_FALSE(pty().Find(talk)) << pty().ScreenText();
  EXPECT_EQ(dir.Read("printed"),
            Cp866TextToUtf8(FixtureBytes("core", "sheet_sodium.txt")));
}

// A limit on the size of a file the program may write stands in for a disk that fills
// up half way through the sheet; it binds root too. The sheet is 1080 bytes, the limit
// of "ulimit -f 1" 512 bytes (1024 in some shells). The shell leaves SIGXFSZ as it is: the program
// must ignore it itself, or the signal kills it with the terminal still in its hands.
TEST_F(FaultsE2e, ASaveThatFailsLeavesTheFileBeforeItIntact) {
  Start();
  SaveAs("res.txt");
  ASSERT_TRUE(pty().WaitFor([&](const PtySession&) { return fs::exists(dir / "res.txt"); }, kWait));
  const std::string first = dir.Read("res.txt");
  ASSERT_EQ(first.size(), 1159u);

  Start({"/bin/sh", "-c", "ulimit -f 1; exec \"$0\"", VAND_BINARY});
  SaveAs("res.txt");
  ExpectExplained(kDiskFull);
  EXPECT_EQ(dir.Read("res.txt"), first);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"baza.dat", "res.txt"}));
  ExpectOutputListBack(kDiskFull);
}

// A failed save keeps the consultation: after the explanation the same results can be
// saved under another name, and the sheet is the one a plain save gives.
TEST_F(FaultsE2e, AfterAFailedSaveTheSameSheetGoesUnderAnotherName) {
  Start();
  SaveAs("first.txt");
  ASSERT_TRUE(pty().WaitFor([&](const PtySession&) { return fs::exists(dir / "first.txt"); }, kWait));

  Start();
  SaveAs("nodir/a.txt");
  ExpectExplained(kPathNotFound);
  ExpectOutputListBack(kPathNotFound);
  SaveFromList("second.txt");
  ASSERT_TRUE(pty().WaitFor([&](const PtySession&) { return fs::exists(dir / "second.txt"); }, kWait));
  Expect("Для какого иона pасчет?");  // the save ends the output step as usual
  EXPECT_EQ(dir.Read("second.txt"), dir.Read("first.txt"));
  EXPECT_EQ(dir.Read("first.txt").size(), 1159u);
}

// The norms, the help and the crash report are refused as save names, whatever name
// reaches them, and so is what keeps no sheet (a device, a pipe that nobody reads, which
// would hold the program forever); the question is asked again and nothing is written.
TEST_F(FaultsE2e, TheProgramsOwnFilesAndWhatIsNoFileAreNoSaveTarget) {
  dir.CopyData("valthelp.dat");
  const std::string norms = dir.Read("baza.dat");
  const std::string help = dir.Read("valthelp.dat");
  fs::create_symlink("baza.dat", dir / "normslink");
  fs::create_hard_link(dir / "baza.dat", dir / "normshard");
  fs::create_symlink("valt-!!!.err", dir / "reportlink");  // the report is not there yet
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  Start();
  ToOutputList();
  bool first = true;
  for (std::string_view name : {"baza.dat", "./valthelp.dat", "valt-!!!.err", "normslink", "normshard", "reportlink",
                                "/dev/null", "/dev/full", "pipe"}) {
    if (first) {
      SaveFromList(name);
      first = false;
    } else {
      pty().Send(name);
      pty().Send("\r");
    }
    Expect("Неправильно!");
    Expect("Попробуем ввести заново!");
    pty().Send(" ");
    WaitUntilGone("Неправильно!");
    Expect(kFileNamePrompt);
  }
  pty().Send("res.txt\r");
  ASSERT_TRUE(pty().WaitFor([&](const PtySession&) { return fs::exists(dir / "res.txt"); }, kWait));
  EXPECT_EQ(dir.Read("baza.dat"), norms);
  EXPECT_EQ(dir.Read("valthelp.dat"), help);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"baza.dat", "normshard", "normslink", "pipe", "reportlink",
                                                         "res.txt", "valthelp.dat"}));
  // A new run still reads the real norms: the same consultation gives the same sheet.
  Start();
  SaveAs("again.txt");
  ASSERT_TRUE(pty().WaitFor([&](const PtySession&) { return fs::exists(dir / "again.txt"); }, kWait));
  Expect("Для какого иона pасчет?");
  EXPECT_EQ(dir.Read("again.txt"), dir.Read("res.txt"));
}

// A pipe in place of the norms or the help is explained at once instead of holding the
// program behind a blank screen.
TEST_F(FaultsE2e, APipeAsTheNormsFileIsExplained) {
  fs::remove(dir / "baza.dat");
  ASSERT_EQ(mkfifo((dir / "baza.dat").c_str(), 0600), 0);
  Start();
  ExpectExplained(kBadFileMode);
  ExpectWorkingAfterwards();
}

TEST_F(FaultsE2e, APipeAsTheHelpFileIsExplained) {
  ASSERT_EQ(mkfifo((dir / "valthelp.dat").c_str(), 0600), 0);
  Start();
  ToAgeList();
  pty().SendKey(Key::F1);
  ExpectExplained(kBadFileMode);
  ExpectWorkingAfterwards();
}

// A norms file of many gigabytes (sparse, so it costs no disk: one item of zero bytes)
// takes minutes to read; a stop ends the program long before that, with the terminal
// given back.
TEST_F(FaultsE2e, AStopEndsALongRead) {
  dir.Write("baza.dat", "");
  fs::resize_file(dir / "baza.dat", 64ull << 30);
  Start();
  ASSERT_TRUE(pty().WaitFor([](const PtySession& p) { return p.AltScreen(); }, kWait));
  pty().Signal(SIGTERM);
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty(), Exit::Signal(SIGTERM), kWait));
}

// A dose beyond single precision is error 6 before any result is shown, and the program
// starts over.
TEST_F(FaultsE2e, AnOverflowingDoseIsExplained) {
  std::string norms;
  for (int i = 0; i < 70; ++i) norms += "3.4e38\r\n";
  dir.Write("baza.dat", norms);
  Start();
  ASSERT_TRUE(PlayConsultation(pty(), sodium, Screen::Title, Screen::Concentration));
  Answer(pty(), sodium, Screen::Concentration);
  ExpectExplained(kOverflow);
  EXPECT_FALSE(pty().Find(kResults));
  ExpectWorkingAfterwards();
}

}  // namespace
}  // namespace vand::test
