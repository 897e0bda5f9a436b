#include "platform/messages.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/shared/compiled_catalogue.h"

namespace vand {

namespace {

// Windows has no gettext: the Russian catalogue is compiled in, from the same po/ru.po.
constexpr Translation kRussian[] = {
#include "ru_messages.inc"
};

bool gRussian = false;

}  // namespace

// The locale where a POSIX shell or wine sets one; else the language of the user's Windows.
void SetUpMessages() {
  const std::optional<bool> byEnvironment = RussianByEnvironment();
  gRussian = byEnvironment ? *byEnvironment : PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
}

std::string Translated(const char* english) {
  if (gRussian)
    if (const char* russian = FindTranslation(kRussian, english)) return russian;
  return english;
}

bool MessagesInRussian() { return gRussian; }

// The console is switched to UTF-8 while a text is written, and a file or pipe takes UTF-8.
std::string ForPerson(std::string_view utf8) { return std::string(utf8); }

}  // namespace vand
