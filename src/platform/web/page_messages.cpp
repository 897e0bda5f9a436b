#include "platform/messages.h"

#include <string>

#include "platform/shared/compiled_catalogue.h"

namespace vand {

namespace {

// A page has no gettext: the Russian catalogue is compiled in, from the same po/ru.po.
constexpr Translation kRussian[] = {
#include "ru_messages.inc"
};

bool gRussian = false;

}  // namespace

// In a browser LANG is the page's language.
void SetUpMessages() { gRussian = RussianByEnvironment().value_or(false); }

std::string Translated(const char* english) {
  if (gRussian)
    if (const char* russian = FindTranslation(kRussian, english)) return russian;
  return english;
}

bool MessagesInRussian() { return gRussian; }

std::string ForPerson(std::string_view utf8) { return std::string(utf8); }

}  // namespace vand
