#pragma once
// The Russian catalogue where a machine has no gettext (Windows, the page): compiled in from
// po/ru.po as a table the machine holds, and the language chosen as gettext would choose it.

#include <optional>
#include <span>

namespace vand {

struct Translation {
  const char* english;
  const char* russian;
};

// The Russian text of `english`, or null where the table has none.
const char* FindTranslation(std::span<const Translation> table, const char* english);

// Whether the environment asks for Russian: the first language of LANGUAGE that has a
// catalogue (English always has one), where the locale is not C; else the locale of the
// messages (LC_ALL, LC_MESSAGES, LANG). Nothing where no locale is set at all, for the
// machine to choose by its own.
std::optional<bool> RussianByEnvironment();

}  // namespace vand
