// The program installed into a temporary DESTDIR and run from there in a pseudo-terminal,
// from an empty directory: the norms and the help are found where an installed program
// finds them. Besides, the installed menu entry, manual pages and icon checked by the
// tools the desktop and man use.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/closing_figure.h"
#include "install/run_command.h"
#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The limit given to the waits for a text on the screen and for the program's end. Waits for quiet
// take their own, much shorter times.
constexpr auto kWait = 5s;

// One installation per test program: cmake --install of the build tree into a DESTDIR
// with the prefix /usr, as the package has it.
class Installation {
 public:
  // The function's static object runs the installation on the first call and keeps it until the
  // test program ends. Later tests share the same tree, so a test must read it and not change it.
  static const Installation& Get() {
    static const Installation installation;
    return installation;
  }
  // The relative path must not begin with a slash: the path operator drops everything to its left
  // when the right side is absolute, and the result would point into the real system.
  fs::path Usr(const std::string& relative) const { return dest_.Path() / "usr" / relative; }
  const CommandResult& Result() const { return result_; }

 private:
  // A fatal assertion cannot be used in a constructor, so the outcome is only stored here and
  // Installed::SetUp judges it.
  Installation() {
    // The shell passes the leading assignment to cmake as an environment variable, and cmake puts
    // DESTDIR in front of the prefix. The program therefore lands in DESTDIR/usr/bin while /usr
    // itself stays untouched.
    result_ = RunCommand("DESTDIR=" + Quoted(dest_.Path().string()) + " cmake --install " +
                         Quoted(VAND_BUILD_DIR) + " --prefix /usr");
  }
  TempDir dest_;
  CommandResult result_;
};

struct Installed : ::testing::Test {
  // A fatal failure in SetUp keeps the test body from running, so after a failed installation each
  // test reports cmake's own output instead of a string of missing files.
  void SetUp() override {
    const CommandResult& r = Installation::Get().Result();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  static fs::path Usr(const std::string& relative) { return Installation::Get().Usr(relative); }
};

TEST_F(Installed, EveryFileInItsPlace) {
  for (const char* file : {"bin/vandorisema", "share/vandorisema/baza.dat", "share/vandorisema/valthelp.dat",
                           "share/vandorisema/dose.schema.json", "share/man/man1/vandorisema.1.gz",
                           "share/man/ru/man1/vandorisema.1.gz", "share/applications/vandorisema.desktop",
                           "share/bash-completion/completions/vandorisema",
                           "share/locale/ru/LC_MESSAGES/vandorisema.mo", "share/locale/en/LC_MESSAGES/vandorisema.mo",
                           "share/icons/hicolor/scalable/apps/vandorisema.svg", "share/doc/vandorisema/copyright",
                           "share/metainfo/org.example.vandorisema.metainfo.xml",
                           "share/doc/vandorisema/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(Usr(file))) << file;
  EXPECT_NE(fs::status(Usr("bin/vandorisema")).permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_EQ(ReadFile(Usr("share/vandorisema/baza.dat")), ExistingFileBytes(fs::path(VAND_SOURCE_DIR) / "data/baza.dat"));
}

// The installed completion, asked as bash asks it: the options, and after --dose the age
// groups and the ion names at their places.
TEST_F(Installed, BashCompletesTheOptionsAndTheIons) {
  const struct {
    const char* words;  // the command line up to the word being completed, which is last
    const char* offered;
  } cases[] = {
      {"vandorisema --", "--window --help --version --dose --json"},
      {"vandorisema --w", "--window"},
      {"vandorisema --dose 1", "1 10 11 12 13 14"},
      {"vandorisema --dose 13 70 24 ''", "K Na Ca Mg"},
      {"vandorisema --json --dose 13 70 24 M", "Mg"},
      {"vandorisema --dose 13 --json 70 24 N", "Na"},
      {"vandorisema --dose 13 70 24 Na 110 --", "--json"},
  };
  for (const auto& c : cases) {
    const std::string script = "source " + Quoted(Usr("share/bash-completion/completions/vandorisema").string()) +
                               "; COMP_WORDS=(" + c.words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                               "complete -p vandorisema >/dev/null && _vandorisema && echo \"${COMPREPLY[*]}\"";
    const CommandResult run = RunCommand("bash -c " + Quoted(script));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.offered) + "\n") << c.words;
  }
}

// 70 copies of one value: every relative requirement of that file is the value.
std::string NormsOf(const char* value) {
  std::string file;
  for (int row = 0; row < 5; ++row) {
    // The comma goes before every value but the first of a row, so "7.25" gives five lines of
    // fourteen values with no comma at either end.
    for (int age = 0; age < 14; ++age) file += std::string(age ? "," : "") + value;
    file += "\r\n";
  }
  return file;
}

// Where a run finds its data. Paths are relative to the test's own directory unless
// absolute; the working directory "work" starts empty.
struct LookupCase {
  const char* why;
  // False rules out the program's own prefix as a source, so what is found must come from the
  // environment or the working directory.
  bool installedCopy;                   // the program in the DESTDIR, or a copy with no share beside it
  std::vector<std::string> environment;  // "%D" stands for the DESTDIR's usr/share, "%T" for the test's directory
  const char* userNorms;                // a baza.dat in $XDG_DATA_HOME/vandorisema, or null
  const char* workNorms;                // a baza.dat in the working directory, or null
  // Exactly four characters, because the test compares columns 52 to 55: a norm written as 5.5 in
  // the file is expected as "5.50".
  const char* shown;                    // the potassium norm of the first age group on the results screen
  bool helpFound;
};

const LookupCase kLookupCases[] = {
    {"ShippedNormsAndHelpThroughXdgDataDirs", false,
     {"XDG_DATA_DIRS=%D", "XDG_DATA_HOME=%T/user"}, nullptr, nullptr, "1.00", true},
    {"TheProgramsOwnPrefixWhenNoDataDirHoldsThem", true,
     {"XDG_DATA_DIRS=%T/nowhere", "XDG_DATA_HOME=%T/user"}, nullptr, nullptr, "1.00", true},
    {"TheUsersOwnNormsWinOverTheInstalledOnes", false,
     {"XDG_DATA_DIRS=%D", "XDG_DATA_HOME=%T/user"}, "7.25", nullptr, "7.25", true},
    {"NormsInTheWorkingDirectoryWinOverBoth", false,
     {"XDG_DATA_DIRS=%D", "XDG_DATA_HOME=%T/user"}, "7.25", "5.5", "5.50", true},
    {"NoHomeAndADataDirThatIsAFileFallThrough", false,
     {"XDG_DATA_DIRS=%T/work/../a-file:%D", "XDG_DATA_HOME", "HOME"}, nullptr, nullptr, "1.00", true},
    {"FoundNowhereIsFileNotFound", false,
     {"XDG_DATA_DIRS=%T/nowhere", "XDG_DATA_HOME=%T/user"}, nullptr, nullptr, "0.00", false},
};

// GoogleTest finds this function through the argument's namespace and prints the case's name where
// it would otherwise print the bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.why; }

// Installed already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct InstalledLookup : Installed, ::testing::WithParamInterface<LookupCase> {};

std::string Expand(std::string s, const std::string& d, const std::string& t) {
  // The search starts again from the beginning after each replacement, so a value must not contain
  // its own mark, or the loop would not end. With /d for %D and /t for %T, "%T/work/../a-file:%D"
  // becomes "/t/work/../a-file:/d".
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%D", d}, {"%T", t}})
    for (auto at = s.find(mark); at != std::string::npos; at = s.find(mark)) s.replace(at, 2, value);
  return s;
}

// The directories and data files are laid out first, then the program is started among them and
// led to the age list, where the help is tried, and on to the results, where the norm is read off
// the screen.
TEST_P(InstalledLookup, ConsultationAndHelp) {
  const LookupCase& c = GetParam();
  TempDir dir;
  fs::create_directories(dir / "work");
  // Made in every case, so without user norms the lookup meets an existing but empty directory.
  fs::create_directories(dir / "user/vandorisema");
  // One case names this file as a data directory. Opening a path below a regular file fails with a
  // different error than a missing directory does, and the lookup must go on to the next entry
  // after it as well.
  dir.Write("a-file", "not a directory");
  if (c.userNorms) dir.Write("user/vandorisema/baza.dat", NormsOf(c.userNorms));
  if (c.workNorms) dir.Write("work/baza.dat", NormsOf(c.workNorms));
  fs::path program = Usr("bin/vandorisema");
  if (!c.installedCopy) {
    fs::create_directories(dir / "elsewhere/bin");
    // The copy keeps the permissions, so it can be run, and no share directory stands beside its
    // bin.
    fs::copy_file(program, dir / "elsewhere/bin/vandorisema");
    program = dir / "elsewhere/bin/vandorisema";
  }
  std::vector<std::string> env = DefaultTerminalEnvironment();
  for (const std::string& e : c.environment) env.push_back(Expand(e, Usr("share").string(), dir.Path().string()));

  PtySession pty;
  pty.Start({program.string()}, dir / "work", 25, 80, env);
  // Without norms the message comes before the title and holds the program until a key. It is
  // awaited before the space is sent, so that the key answers the message and the consultation
  // starts from the title.
  if (!c.helpFound) {
    ASSERT_TRUE(Shows(pty, "File not found", kWait));
    pty.Send(" ");
  }
  // The first age group, 3 kg, 24 hours, potassium without a concentration.
  ConsultationKeys potassium;
  potassium.ageMoves = {};
  potassium.mass = "3";
  potassium.hours = "24";
  potassium.ionMoves = {};
  potassium.concentration = "";
  // The consultation is played in two parts because F1 has to be pressed while the age list is
  // open.
  ASSERT_TRUE(PlayConsultation(pty, potassium, ConsultationScreen::Title, ConsultationScreen::AgeList));
  pty.SendKey(Key::F1);
  if (c.helpFound) {
    ASSERT_TRUE(Shows(pty, "ВЫБОР ВОЗРАСТНОЙ ГРУППЫ", kWait));
  } else {
    // A text that should not appear cannot be waited for, so the screen is left to settle for 200
    // ms and then searched.
    ASSERT_TRUE(pty.WaitForQuiet(200ms));
    EXPECT_FALSE(pty.Find("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ").has_value());
  }
  pty.Send("\x1b");
  // An escape byte also begins the sequences of the function and arrow keys. The pause keeps the
  // keys that follow apart from it.
  ASSERT_TRUE(pty.WaitForQuiet(100ms));
  ASSERT_TRUE(PlayConsultation(pty, potassium, ConsultationScreen::AgeList, ConsultationScreen::Results));
  ASSERT_TRUE(pty.WaitForQuiet(150ms));
  EXPECT_EQ(CellsText(pty, 10, 52, 55), c.shown) << pty.ScreenText();
  // Nothing was written beside the norms that the test put there.
  EXPECT_EQ(fs::exists(dir / "work/valthelp.dat"), false);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to differ,
// which is why each case's text is a single joined word.
INSTANTIATE_TEST_SUITE_P(Places, InstalledLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.why); });

TEST_F(Installed, HelpVersionAndAWrongArgument) {
  const std::string program = Quoted(Usr("bin/vandorisema").string());
  const CommandResult english = RunCommand("env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 " + program + " --help");
  EXPECT_EQ(english.status, 0);
  EXPECT_EQ(english.out.rfind("Usage: vandorisema [--window | --help | --version]\n", 0), 0u) << english.out;
  EXPECT_NE(english.out.find("$XDG_DATA_DIRS"), std::string::npos);
  EXPECT_EQ(english.err, "");

  const CommandResult russian =
      RunCommand("env -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 " + program + " --help");
  EXPECT_EQ(russian.status, 0);
  EXPECT_EQ(russian.out.rfind("Вызов: vandorisema [--window | --help | --version]\n", 0), 0u) << russian.out;

  for (const char* asked : {" --version", " -V"}) {
    const CommandResult version = RunCommand(program + asked);
    EXPECT_EQ(version.status, 0) << asked;
    EXPECT_EQ(version.out, "vandorisema " VAND_PROJECT_VERSION "\n") << asked;
    EXPECT_EQ(version.err, "") << asked;
  }
  EXPECT_EQ(RunCommand("env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 " + program + " -h").out, english.out);

  const CommandResult wrong = RunCommand("env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 " + program + " --windows");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "vandorisema: unknown argument '--windows'\n"
            "usage: vandorisema [--window | --help | --version]\n"
            "       vandorisema --dose AGE MASS HOURS ION [CONC] [--json]\n");
}

TEST_F(Installed, AWrongArgumentLeavesTheTerminalAlone) {
  PtySession pty;
  pty.Start({Usr("bin/vandorisema").string(), "-x"});
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Code(2), kWait));
  pty.Pump(100ms);
  // The one line and nothing else: no alternate screen, no modes, no colours.
  EXPECT_EQ(pty.Transcript(),
            "vandorisema: unknown argument '-x'\r\n"
            "usage: vandorisema [--window | --help | --version]\r\n"
            "       vandorisema --dose AGE MASS HOURS ION [CONC] [--json]\r\n");
}

TEST_F(Installed, TheMenuEntryIsValid) {
  const CommandResult r = RunCommand("desktop-file-validate " + Quoted(Usr("share/applications/vandorisema.desktop")));
  // The validator also exits with 0 when it has only hints to give, so the status alone is not
  // enough and the output is compared too.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Not even a hint: one main category.
  EXPECT_EQ(r.out + r.err, "");
  const std::string text = ReadFile(Usr("share/applications/vandorisema.desktop"));
  // The leading line break ties each key to the start of a line. Entries that also end in one fix
  // the whole line, while those ending in "=" ask only that the key be present.
  for (const char* line : {"\nExec=vandorisema --window\n", "\nTerminal=false\n", "\nIcon=vandorisema\n",
                           "\nCategories=Science;MedicalSoftware;\n", "\nName[ru]=", "\nComment[ru]=",
                           "\nKeywords="})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Installed, TheMetainfoIsValidAndNamesTheRelease) {
  const fs::path metainfo = Usr("share/metainfo/org.example.vandorisema.metainfo.xml");
  // Without the network the verdict does not depend on whether the addresses in the file can be
  // reached.
  const CommandResult r = RunCommand("appstreamcli validate --pedantic --no-net --no-color " + Quoted(metainfo.string()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string text = ReadFile(metainfo);
  for (const char* part : {"<launchable type=\"desktop-id\">vandorisema.desktop</launchable>",
                           "<binary>vandorisema</binary>", "<name xml:lang=\"ru\">", "<summary xml:lang=\"ru\">"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // The release is the changelog's first entry, its version and its day.
  const CommandResult day = RunCommand("date -u +%F -d \"$(dpkg-parsechangelog -l " +
                                       Quoted(std::string(VAND_SOURCE_DIR) + "/debian/changelog") + " -S Date)\"");
  ASSERT_EQ(day.status, 0) << day.err;
  // The version comes from the build and the day from the changelog. The day is counted in UTC, so
  // an entry made at 01:00 +0300 belongs to the day before. The last character cut off is the line
  // break that date prints.
  const std::string release =
      "<release version=\"" VAND_PROJECT_VERSION "\" date=\"" + day.out.substr(0, day.out.size() - 1) + "\"/>";
  EXPECT_NE(text.find(release), std::string::npos) << release << "\n" << text;
}

TEST_F(Installed, ManualPagesFormatWithoutWarnings) {
  // The headings are written with a line break on each side, so they match only as unindented
  // lines of their own and not as words within the text.
  struct Page {
    const char* file;
    const char* examples;
    const char* author;
  };
  for (const Page& p : {Page{"share/man/man1/vandorisema.1.gz", "\nEXAMPLES\n", "\nAUTHOR\n"},
                        Page{"share/man/ru/man1/vandorisema.1.gz", "\nПРИМЕРЫ\n", "\nАВТОРЫ\n"}}) {
    const char* page = p.file;
    const std::string file = Quoted(Usr(page).string());
    // With -z groff formats the page but prints nothing, so its error stream holds the warnings
    // that -ww turns on. The status of the pipe is that of groff, its last command.
    const CommandResult groff = RunCommand("zcat " + file + " | groff -k -Tutf8 -man -ww -z");
    EXPECT_EQ(groff.status, 0) << page;
    EXPECT_EQ(groff.err, "") << page;
    // The fixed width breaks the lines at the same places in every run, on which the search for
    // phrases of several words below depends.
    const CommandResult man = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 " + file);
    EXPECT_EQ(man.status, 0) << page;
    EXPECT_EQ(man.err, "") << page;
    // Bold and underline come as overstrikes (a character, a backspace, the character);
    // the backspace takes back the whole character, Cyrillic ones being two bytes.
    std::string shown;
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx. For a bold Д, bytes D0
    // 94, the backspace removes 94 in the inner loop and D0 after it, and the repeated Д is then
    // added once. The size check leaves a byte for that last removal.
    for (const char ch : man.out)
      if (ch == '\b' && !shown.empty()) {
        while (shown.size() > 1 && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        shown.pop_back();
      } else {
        shown += ch;
      }
    // These are looked for in the stripped text, since overstrikes would split a bold word, and in
    // both languages, since names, options and commands are not translated.
    for (const char* section : {"VANDORISEMA_PRINT", "XDG_DATA_DIRS", "XDG_DATA_HOME", "TERM", "baza.dat",
                                "valthelp.dat", "/usr/local/share/vandorisema/baza.dat", "ESPGHAN", "--version",
                                "vandorisema " VAND_PROJECT_VERSION, "-h, --help", "-V, --version",
                                "mkdir -p ~/consultations", "PRINTER=ward3", "VANDORISEMA_PRINT=raw PRINTER=",
                                "iconv -f CP866", "maintainers@vandorisema.example.org"})
      EXPECT_NE(shown.find(section), std::string::npos) << page << ": " << section;
    for (const char* heading : {p.examples, p.author})
      EXPECT_NE(shown.find(heading), std::string::npos) << page << ": " << heading;
  }
}

TEST_F(Installed, TheIconIsTheClosingFigure) {
  const std::string icon = Usr("share/icons/hicolor/scalable/apps/vandorisema.svg").string();
  const CommandResult lint = RunCommand("xmllint --noout " + Quoted(icon));
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  const std::string svg = ReadFile(icon);
  const std::regex pair(R"((-?[0-9.]+),(-?[0-9.]+))");
  const auto pointsAt = svg.find("points=\"");
  ASSERT_NE(pointsAt, std::string::npos);
  // The 8 is the length of points=" with its quote. If it is found at 100 and the closing quote is
  // at 158, the list starts at 108 and is 158 - 100 - 8 = 50 characters long.
  const std::string points = svg.substr(pointsAt + 8, svg.find('"', pointsAt + 8) - pointsAt - 8);
  std::vector<std::pair<double, double>> drawn;
  for (auto it = std::sregex_iterator(points.begin(), points.end(), pair); it != std::sregex_iterator(); ++it)
    drawn.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  // Fatal, because the loop below indexes both figures by the same number.
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kClosingFigurePoints));
  // The same shape: every point where the figure's own, scaled and moved alike, puts it.
  auto span = [](auto begin, auto end) {
    const auto [low, high] = std::minmax_element(begin, end);
    return *high - *low;
  };
  std::vector<double> drawnX;
  for (const auto& p : drawn) drawnX.push_back(p.first);
  // The factor 2 here cancels the one in the comparisons. If the figure is 10 wide and the drawing
  // 200, the scale is 10, and a point 3 from the first is expected 2 * 3 * 10 = 60 from it.
  const double scale = span(drawnX.begin(), drawnX.end()) /
                       (2.0 * span(kClosingFigureX.begin(), kClosingFigureX.end()));
  // Distances are taken from the first point, so the place of the drawing does not matter. The
  // scale found from x serves y too, so a drawing stretched in one direction fails. The y sign is
  // turned because SVG counts y downwards. The tolerance of 0.02 allows for rounded coordinates.
  for (int i = 0; i < kClosingFigurePoints; ++i) {
    EXPECT_NEAR(drawn[i].first - drawn[0].first, 2.0 * (kClosingFigureX[i] - kClosingFigureX[0]) * scale, 0.02) << i;
    EXPECT_NEAR(drawn[i].second - drawn[0].second, -2.0 * (kClosingFigureY[i] - kClosingFigureY[0]) * scale, 0.02)
        << i;
    EXPECT_GE(drawn[i].first, 0.0);
    EXPECT_LE(drawn[i].first, 256.0);
  }
}

// The same picture in pixels beside the SVG, read back by ImageMagick: a PNG of the size its
// folder names, transparent at the corners outside the rounded square, opaque inside it,
// and the figure's magenta line in it.
TEST_F(Installed, TheIconInPixelsAtEverySizeOfTheTheme) {
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path png = Usr("share/icons/hicolor/" + folder + "/apps/vandorisema.png");
    ASSERT_TRUE(fs::is_regular_file(png)) << png;
    const CommandResult read = RunCommand("identify -format '%m %wx%h %[channels] %[fx:p{0,0}.a] %[fx:p{w/2,h/8}.a] "
                                          "%[fx:maxima.r] %[fx:maxima.g]' " + Quoted(png.string()));
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "PNG " + folder + " srgba 0 1 1 0.333333") << folder;
  }
}

}  // namespace
}  // namespace vand::test
