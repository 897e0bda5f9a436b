// The program's own messages as a person gets them: in the language gettext chooses from
// LANGUAGE and the locale, and in the character set of the locale.

#include <gtest/gtest.h>

#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install/run_command.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

// The program from the test's directory with exactly the locale variables given, and the
// shipped norms beside it.
CommandResult RunIn(const TempDir& dir, const std::string& variables, const std::string& arguments) {
  return RunCommand("cd " + Quoted(dir.Path().string()) +
                    " && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LANG XDG_DATA_HOME=/nonexistent "
                    "XDG_DATA_DIRS=/nonexistent " +
                    variables + " " + Quoted(VAND_BINARY) + " " + arguments);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

constexpr const char* kEnglishHelp = "Usage: vandorisema [--window | --help | --version]";
constexpr const char* kRussianHelp = "Вызов: vandorisema [--window | --help | --version]";
constexpr const char* kEnglishIon = "vandorisema: unknown ion 'Cl'; the ion is K, Na, Ca, Mg or 1-4\n";
constexpr const char* kRussianIon = "vandorisema: неизвестный ион «Cl»; ион - K, Na, Ca, Mg или 1-4\n";

// Makes the locale `name` in `dir`; what went wrong, or nothing.
std::optional<std::string> MakeLocale(const TempDir& dir, const std::string& name, const char* source, const char* charmap) {
  const ProgramRun made =
      RunProgram({"localedef", "-i", source, "-f", charmap, (dir.Path() / name).string()}, EnvironmentWith({}), 60s, true);
  if (std::filesystem::exists(dir.Path() / name / "LC_CTYPE")) return std::nullopt;
  return "the " + name + " locale cannot be made here: " + made.output;
}

struct LanguageCase {
  const char* variables;
  bool russian;
};

// LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG; the C locale ignores LANGUAGE, as
// gettext always does; a language without a catalogue is English.
const LanguageCase kLanguages[] = {
    {"LANG=ru_RU.UTF-8", true},
    {"LANGUAGE=en:ru LANG=ru_RU.UTF-8", false},
    {"LANGUAGE=ru:en LANG=en_US.UTF-8", true},
    {"LANGUAGE=de:ru LANG=en_US.UTF-8", true},
    {"LC_MESSAGES=ru_RU.UTF-8 LANG=en_US.UTF-8", true},
    {"LC_ALL=C.UTF-8 LANG=ru_RU.UTF-8", false},
    {"LANG=C LANGUAGE=ru", false},
    {"LANG=de_DE.UTF-8", false},
    {"", false},
};

void ExpectLanguages(const TempDir& dir, const std::string& locpath) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(std::string(c.variables) + " " + locpath);
    const CommandResult help = RunIn(dir, locpath + c.variables, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(FirstLine(help.out), c.russian ? kRussianHelp : kEnglishHelp);
    const CommandResult wrong = RunIn(dir, locpath + c.variables, "--dose 13 70 24 Cl");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, c.russian ? kRussianIon : kEnglishIon);
  }
}

TEST(MessagesE2e, TheLanguageIsTheOneGettextChooses) {
  TempDir dir;
  dir.CopyData("baza.dat");
  // Whether or not the locales are installed here: their names choose the language.
  ExpectLanguages(dir, "");
  TempDir locales;
  for (const auto& [name, source] : {std::pair{"ru_RU.UTF-8", "ru_RU"}, {"en_US.UTF-8", "en_US"}})
    if (const auto why = MakeLocale(locales, name, source, "UTF-8")) GTEST_SKIP() << *why;
  ExpectLanguages(dir, "LOCPATH=" + locales.Path().string() + " ");
}

// Every line of either help fits a terminal of 80 columns with the cursor after it.
TEST(MessagesE2e, EitherHelpFitsSeventyNineColumns) {
  TempDir dir;
  for (const char* variables : {"LANG=C.UTF-8", "LANG=ru_RU.UTF-8"}) {
    const std::string help = RunIn(dir, variables, "--help").out;
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\n');
    std::istringstream lines(help);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      int columns = 0;
      for (const char ch : line) columns += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      EXPECT_LE(columns, 79) << variables << ": " << line;
    }
    EXPECT_GT(count, 10);
    for (const char* option : {"-h, --help", "-V, --version", "--window", "--dose", "--json"})
      EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

std::string FromKoi8r(std::string text) {
  iconv_t cd = iconv_open("UTF-8", "KOI8-R");
  std::string out(text.size() * 3, '\0');
  char* in = text.data();
  char* to = out.data();
  std::size_t inLeft = text.size(), toLeft = out.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "(not KOI8-R)";
  out.resize(out.size() - toLeft);
  return out;
}

// In a KOI8-R locale the help, the sheet and the mistakes go out in KOI8-R (the quotes that
// KOI8-R lacks as their nearest), the JSON in UTF-8 as JSON is.
TEST(MessagesE2e, AKoi8rLocaleGetsKoi8r) {
  TempDir locales;
  if (const auto why = MakeLocale(locales, "ru_RU.KOI8-R", "ru_RU", "KOI8-R")) GTEST_SKIP() << *why;
  TempDir dir;
  dir.CopyData("baza.dat");
  const std::string koi8r = "LOCPATH=" + locales.Path().string() + " LANG=ru_RU.KOI8-R";
  const CommandResult help = RunIn(dir, koi8r, "--help");
  EXPECT_EQ(FirstLine(FromKoi8r(help.out)), kRussianHelp);
  EXPECT_EQ(help.out.find("Вызов"), std::string::npos);
  const CommandResult wrong = RunIn(dir, koi8r, "--dose 13 70 24 Cl");
  EXPECT_EQ(FromKoi8r(wrong.err), "vandorisema: неизвестный ион <<Cl>>; ион - K, Na, Ca, Mg или 1-4\n");
  const CommandResult sheet = RunIn(dir, koi8r, "--dose 13 70 24 Na 110");
  EXPECT_EQ(sheet.status, 0);
  const CommandResult utf8 = RunIn(dir, "LANG=C.UTF-8", "--dose 13 70 24 Na 110");
  EXPECT_EQ(FromKoi8r(sheet.out), utf8.out);
  EXPECT_NE(sheet.out, utf8.out);
  const CommandResult json = RunIn(dir, koi8r, "--dose 13 70 24 Na 110 --json");
  EXPECT_EQ(json.out, RunIn(dir, "LANG=C.UTF-8", "--dose 13 70 24 Na 110 --json").out);
}

// A set without the Cyrillic letters (Latin-1) would show none of the sheet: it stays in
// UTF-8 there, as the screen does.
TEST(MessagesE2e, ASetWithoutCyrillicKeepsUtf8) {
  TempDir locales;
  if (const auto why = MakeLocale(locales, "de_DE.ISO-8859-1", "de_DE", "ISO-8859-1")) GTEST_SKIP() << *why;
  TempDir dir;
  dir.CopyData("baza.dat");
  const CommandResult latin1 =
      RunIn(dir, "LOCPATH=" + locales.Path().string() + " LANG=de_DE.ISO-8859-1", "--dose 13 70 24 Na 110");
  EXPECT_EQ(latin1.status, 0);
  EXPECT_EQ(latin1.out, RunIn(dir, "LANG=C.UTF-8", "--dose 13 70 24 Na 110").out);
}

// A translation keeps every place of its message ({1}, {2} …), or what the message names
// would be lost from it.
TEST(MessagesE2e, EveryTranslationKeepsThePlacesOfItsMessage) {
  std::ifstream po(std::filesystem::path(VAND_SOURCE_DIR) / "po/ru.po");
  ASSERT_TRUE(po.good());
  std::vector<std::pair<std::string, std::string>> entries;
  std::string* current = nullptr;
  const std::regex quoted(R"re(^(msgid |msgstr )?"(.*)"$)re");
  for (std::string line; std::getline(po, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, quoted)) continue;
    if (m[1] == "msgid ") entries.emplace_back(), current = &entries.back().first;
    if (m[1] == "msgstr ") current = &entries.back().second;
    if (current != nullptr) *current += m[2];
  }
  const auto places = [](const std::string& text) {
    std::multiset<std::string> found;
    const std::regex place(R"(\{[1-9]\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
      found.insert(it->str());
    return found;
  };
  EXPECT_GT(entries.size(), 20u);
  for (const auto& [english, russian] : entries) {
    if (english.empty()) continue;  // the header
    EXPECT_FALSE(russian.empty()) << english;
    EXPECT_EQ(places(english), places(russian)) << english;
  }
}

}  // namespace
}  // namespace vand::test
