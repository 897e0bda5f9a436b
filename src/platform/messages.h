#pragma once
// The program's own messages for a person (its help, its start-up and --dose mistakes):
// the English text in the code is the key, looked up in the catalogue of the language the
// user asked for (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG); where none has it, the
// English text. Written out in the character set of the user's locale. The fixed screens
// are the program's own and never pass through here.

#include <string>
#include <string_view>

namespace vand {

// Once at start, before the first message: the language and the character set of the
// user's locale.
void SetUpMessages();

// The message in the user's language, in UTF-8.
std::string Translated(const char* english);

// Marks a text kept in a constant as a message, so that the catalogues take it in; the
// text itself.
constexpr const char* MessageText(const char* english) { return english; }

// True when the messages come from the Russian catalogue (texts that carry both
// languages, such as the explanations of run-time errors, then show the Russian).
bool MessagesInRussian();

// A text for a person in the character set of the user's locale, where that set holds the
// Cyrillic letters, as the screen is sent; a character that the set lacks shows as its
// nearest (« as <<) or as '?'. UTF-8 passes as it is where the locale's set is UTF-8, has no
// Cyrillic (C, Latin-1) or is unknown.
std::string ForPerson(std::string_view utf8);

}  // namespace vand
