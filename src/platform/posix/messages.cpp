#include "platform/messages.h"

#include <iconv.h>
#include <langinfo.h>
#include <libintl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>

#include "platform/shared/environment.h"

namespace vand {

namespace {

constexpr const char* kDomain = "vandorisema";

// The catalogues beside the program where it runs from its build tree, else in the
// share/locale of the prefix it is installed under.
std::string CatalogueDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "/usr/share/locale";
  std::string folder(buffer, static_cast<std::size_t>(n));
  folder.erase(folder.rfind('/') + 1);
  struct stat st{};
  if (::stat((folder + "locale").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder + "locale";
  return folder + "../share/locale";
}

// The locale the messages were asked in: LC_ALL, LC_MESSAGES or LANG, the first set and
// not empty.
std::optional<std::string> AskedMessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto value = EnvironmentValue(name); value && !value->empty()) return value;
  return std::nullopt;
}

// The character set of the user's locale, read once at start.
std::string gCodeset = "UTF-8";

}  // namespace

void SetUpMessages() {
  // Only the set's name is taken: the program's own character handling stays in the C
  // locale until a machine asks for the user's (the terminal does; the window's input
  // would change with it).
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "")) gCodeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, before.c_str());
  if (!std::setlocale(LC_MESSAGES, "")) {
    // The locale asked for is not installed here: its language still chooses the
    // catalogue (LANGUAGE first, as always), under the neutral C.UTF-8, where gettext
    // heeds LANGUAGE.
    const std::optional<std::string> asked = AskedMessagesLocale();
    const std::optional<std::string> language = EnvironmentValue("LANGUAGE");
    if (asked && std::setlocale(LC_MESSAGES, "C.UTF-8") && (!language || language->empty()))
      ::setenv("LANGUAGE", asked->c_str(), 1);
  }
  bindtextdomain(kDomain, CatalogueDirectory().c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string Translated(const char* english) { return dgettext(kDomain, english); }

bool MessagesInRussian() {
  // The header of the catalogue in use, which gettext gives for the empty key.
  const std::string header = dgettext(kDomain, "");
  return header.find("\nLanguage: ru\n") != std::string::npos || header.rfind("Language: ru\n", 0) == 0;
}

namespace {

// iconv from UTF-8 into one set, closed on the way out.
class Conversion {
 public:
  explicit Conversion(const std::string& to) : cd_(iconv_open(to.c_str(), "UTF-8")) {}
  ~Conversion() {
    if (Open()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The text in the set; a character that cannot be written in it, or a byte that is no
  // UTF-8, as '?'; nullopt when `strict` and a character of the text cannot be written.
  std::optional<std::string> Convert(std::string in, bool strict) {
    std::string out;
    char* from = in.data();
    std::size_t left = in.size();
    char buffer[256];
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
      char* to = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t done = iconv(cd_, &from, &left, &to, &room);
      out.append(buffer, static_cast<std::size_t>(to - buffer));
      if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      if (strict) return std::nullopt;
      out += '?';
      do {
        ++from, --left;
      } while (left > 0 && (static_cast<unsigned char>(*from) & 0xC0) == 0x80);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string ForPerson(std::string_view utf8) {
  const std::string& codeset = gCodeset;
  if (codeset == "UTF-8") return std::string(utf8);
  // As on the screen: a set of its own with the Cyrillic letters (KOI8-R, CP1251 …) is what
  // the person's terminal shows; a set without them (C, Latin-1) would show no letter of
  // the program's texts, and UTF-8 is kept.
  if (Conversion strict(codeset); !strict.Open() || !strict.Convert("Д", true)) return std::string(utf8);
  Conversion near(codeset + "//TRANSLIT");
  if (!near.Open()) return std::string(utf8);
  return near.Convert(std::string(utf8), false).value_or(std::string(utf8));
}

}  // namespace vand
