// A terminal set up for the KOI8-R locale, which takes every byte as one KOI8-R character:
// the program draws its lists and frames in KOI8-R, and a Cyrillic name typed in KOI8-R
// reaches the file-name prompt and the disk as the same letters, in KOI8-R.

#include <gtest/gtest.h>

#include <iconv.h>

#include <clocale>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/processes.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "text/cp866.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

std::string ToKoi8r(std::string utf8) {
  iconv_t cd = iconv_open("KOI8-R", "UTF-8");
  std::string out(utf8.size(), '\0');
  char* in = utf8.data();
  char* to = out.data();
  std::size_t inLeft = utf8.size(), toLeft = out.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("not KOI8-R: " + utf8);
  out.resize(out.size() - toLeft);
  return out;
}

// Makes the locale `name` from its source and character map in `dir`; what went wrong,
// or nothing.
std::optional<std::string> MakeLocale(const TempDir& dir, const std::string& name, const char* source, const char* charmap) {
  const ProgramRun made =
      RunProgram({"localedef", "-i", source, "-f", charmap, (dir.Path() / name).string()}, EnvironmentWith({}), 60s, true);
  if (std::filesystem::exists(dir.Path() / name / "LC_CTYPE")) return std::nullopt;
  return "the " + name + " locale cannot be made here (localedef and the package locales): " + made.output;
}

TEST(CyrillicLocaleE2e, Koi8rScreenAndKeysRoundTrip) {
  TempDir locales;
  if (const auto why = MakeLocale(locales, "ru_RU.KOI8-R", "ru_RU", "KOI8-R")) GTEST_SKIP() << *why;

  TempDir dir;
  dir.CopyData("baza.dat");
  dir.CopyData("valthelp.dat");
  PtySession pty;
  pty.ShowBytesAs("KOI8-R");
  pty.Start({VAND_BINARY}, dir.Path(), 25, 80,
            DefaultTerminalEnvironment({"LOCPATH=" + locales.Path().string(), "LANG=ru_RU.KOI8-R"}));
  ConsultationKeys keys;
  keys.fileName = ToKoi8r("отчет.txt");
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  ASSERT_TRUE(pty.WaitForQuiet(150ms));

  // The age list with its Cyrillic labels, its highlight and its double frame, as in UTF-8.
  const std::string screen = pty.ScreenText();
  EXPECT_TRUE(ListRowHighlighted(pty, 9)) << screen;
  for (const char* text : {"Выбеpите возpаст", "15 лет и более", "╔", "═", "╝"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // Not one byte of it went out in UTF-8.
  EXPECT_EQ(pty.Transcript().find("═"), std::string::npos);
  EXPECT_EQ(pty.Transcript().find("возpаст"), std::string::npos);
  EXPECT_NE(pty.Transcript().find(ToKoi8r("возpаст")), std::string::npos);

  // A name typed in KOI8-R shows in the prompt and is saved under its own letters.
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::AgeList, ConsultationScreen::FileName));
  pty.Send(keys.fileName);
  ASSERT_TRUE(Shows(pty, "Введите название файла? отчет.txt"));
  pty.Send("\r");
  ASSERT_TRUE(Shows(pty, "Для какого иона pасчет?"));
  // On disk the name is in KOI8-R too, as every program of the locale writes it.
  EXPECT_EQ(dir.Read(ToKoi8r("отчет.txt")), FixtureBytes("core", "sheet_sodium.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "отчет.txt"));

  // The closing drawing has no braille here: its cells are the blocks of their lit halves.
  ASSERT_TRUE(pty.WaitForQuiet(150ms));
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("▄█▀") != std::string::npos; }, 5s))
      << pty.ScreenText();
  ASSERT_TRUE(pty.WaitForQuiet(300ms));
  pty.Send("q");
  EXPECT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Code(0), 5s));
}

// A name typed on the screen reaches the file system in the set of the program's locale
// (the user's, as the screen takes it); one that the set cannot spell is no name there.
TEST(CyrillicLocaleE2e, ATypedNameIsSpeltInTheLocalesSet) {
  TempDir locales;
  const auto koi8rMissing = MakeLocale(locales, "ru_RU.KOI8-R", "ru_RU", "KOI8-R");
  const auto latin1Missing = MakeLocale(locales, "de_DE.ISO-8859-1", "de_DE", "ISO-8859-1");
  if (koi8rMissing || latin1Missing) GTEST_SKIP() << koi8rMissing.value_or("") << latin1Missing.value_or("");
  const std::string cyrillic("отчет.txt"_cp), plain("res.txt"_cp);
  const struct {
    const char* locale;
    std::optional<std::string> cyrillic, plain;
  } cases[] = {
      {"C.UTF-8", "отчет.txt", "res.txt"},
      {"ru_RU.KOI8-R", ToKoi8r("отчет.txt"), "res.txt"},
      {"de_DE.ISO-8859-1", std::nullopt, "res.txt"},
      {"C", "отчет.txt", "res.txt"},  // a locale that names no set: UTF-8
  };
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ::setenv("LOCPATH", locales.Path().c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr);
    EXPECT_EQ(sys::TypedFileName(cyrillic), c.cyrillic);
    EXPECT_EQ(sys::TypedFileName(plain), c.plain);
  }
  std::setlocale(LC_CTYPE, before.c_str());
  ::unsetenv("LOCPATH");
}

// The C locale and a set without Cyrillic keep the screen in UTF-8.
TEST(CyrillicLocaleE2e, CAndLatin1LocalesShowTheScreenInUtf8) {
  TempDir locales;
  const auto latin1Missing = MakeLocale(locales, "de_DE.ISO-8859-1", "de_DE", "ISO-8859-1");
  for (const std::string lang : {"C", "de_DE.ISO-8859-1"}) {
    if (lang != "C" && latin1Missing) GTEST_SKIP() << "the C locale alone is tried: " << *latin1Missing;
    SCOPED_TRACE(lang);
    TempDir dir;
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
    PtySession pty;
    pty.Start({VAND_BINARY}, dir.Path(), 25, 80,
              DefaultTerminalEnvironment({"LOCPATH=" + locales.Path().string(), "LANG=" + lang}));
    ASSERT_TRUE(PlayConsultation(pty, ConsultationKeys{}, ConsultationScreen::Title, ConsultationScreen::AgeList));
    ASSERT_TRUE(pty.WaitForQuiet(150ms));
    EXPECT_NE(pty.Transcript().find("═"), std::string::npos) << pty.ScreenText();
    EXPECT_NE(pty.Transcript().find("возpаст"), std::string::npos) << pty.ScreenText();
  }
}

}  // namespace
}  // namespace vand::test
