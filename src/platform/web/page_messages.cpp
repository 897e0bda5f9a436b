#include "platform/messages.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/shared/environment.h"

namespace vand {

namespace {

// A page has no gettext: the Russian catalogue is compiled in, from the same po/ru.po.
struct Translation {
  const char* english;
  const char* russian;
};
constexpr Translation kRussian[] = {
#include "ru_messages.inc"
};

bool gRussian = false;

// A locale or LANGUAGE entry that names Russian: "ru", "ru_RU.UTF-8", "ru@…".
bool NamesRussian(std::string_view name) {
  return name.substr(0, 2) == "ru" && (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

// As gettext chooses: the first language of LANGUAGE that has a catalogue (English always
// has one), where the locale is not C; else the locale of the messages (LC_ALL,
// LC_MESSAGES, LANG; in a browser LANG is the page's language).
bool RussianChosen() {
  std::optional<std::string> locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto value = EnvironmentValue(name); value && !value->empty()) {
      locale = value;
      break;
    }
  if (!locale) return false;
  const std::optional<std::string> language = EnvironmentValue("LANGUAGE");
  if (language && !language->empty() && *locale != "C" && *locale != "POSIX") {
    for (std::size_t from = 0; from <= language->size();) {
      const std::size_t end = std::min(language->find(':', from), language->size());
      const std::string_view entry = std::string_view(*language).substr(from, end - from);
      if (NamesRussian(entry)) return true;
      if (entry.substr(0, 2) == "en") return false;
      from = end + 1;
    }
  }
  return NamesRussian(*locale);
}

}  // namespace

void SetUpMessages() { gRussian = RussianChosen(); }

std::string Translated(const char* english) {
  if (gRussian)
    for (const Translation& t : kRussian)
      if (std::strcmp(t.english, english) == 0) return t.russian;
  return english;
}

bool MessagesInRussian() { return gRussian; }

std::string ForPerson(std::string_view utf8) { return std::string(utf8); }

}  // namespace vand
