#include "platform/shared/compiled_catalogue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/shared/environment.h"

namespace vand {

namespace {

// A locale or LANGUAGE entry that names Russian: "ru", "ru_RU.UTF-8", "ru@…".
bool NamesRussian(std::string_view name) {
  return name.substr(0, 2) == "ru" && (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

}  // namespace

const char* FindTranslation(std::span<const Translation> table, const char* english) {
  for (const Translation& t : table)
    if (std::strcmp(t.english, english) == 0) return t.russian;
  return nullptr;
}

std::optional<bool> RussianByEnvironment() {
  std::optional<std::string> locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto value = EnvironmentValue(name); value && !value->empty()) {
      locale = value;
      break;
    }
  if (!locale) return std::nullopt;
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

}  // namespace vand
