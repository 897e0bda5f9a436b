// The arguments: what each asks for, the language of the answers, the usage line.

#include "core/command_line.h"

#include <gtest/gtest.h>

namespace vand {
namespace {

struct ArgumentsCase {
  std::vector<std::string_view> arguments;
  Action action;
  const char* wrong;
  bool window = false;
};

TEST(CommandLine, ArgumentsTable) {
  const ArgumentsCase cases[] = {
      {{}, Action::Run, ""},
      {{"--help"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"--version", "--help"}, Action::Help, ""},
      {{"-h"}, Action::Usage, "-h"},
      {{"--helpx"}, Action::Usage, "--helpx"},
      {{""}, Action::Usage, ""},
      {{"--help", "baza.dat"}, Action::Usage, "baza.dat"},
      {{"x", "y"}, Action::Usage, "x"},
      {{"--window"}, Action::Run, "", true},
      {{"--window", "--window"}, Action::Run, "", true},
      {{"--windows"}, Action::Usage, "--windows"},
      {{"--window", "--help"}, Action::Help, ""},
  };
  for (const ArgumentsCase& c : cases) {
    const Command command = ParseArguments(c.arguments);
    std::string shown;
    for (auto a : c.arguments) shown += std::string(a) + " ";
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.wrongArgument, c.wrong) << shown;
    EXPECT_EQ(command.window, c.window) << shown;
  }
}

TEST(CommandLine, RussianUnderARussianMessagesLocale) {
  using O = std::optional<std::string>;
  struct Case {
    O lcAll, lcMessages, lang;
    bool russian;
  };
  const Case cases[] = {
      {{}, {}, "ru_RU.UTF-8", true},
      {{}, {}, "ru", true},
      {{}, {}, "ru_UA.utf8@euro", true},
      {{}, {}, "en_GB.UTF-8", false},
      {{}, {}, "rue_UA", false},
      {{}, {}, {}, false},
      {"C.UTF-8", {}, "ru_RU.UTF-8", false},  // LC_ALL decides
      {"", "ru_RU.UTF-8", "en_US.UTF-8", true},  // an empty one counts as unset
      {{}, "en_US.UTF-8", "ru_RU.UTF-8", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RussianMessages(c.lcAll, c.lcMessages, c.lang), c.russian)
        << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
}

TEST(CommandLine, UsageIsOneLineAndCannotDriveTheTerminal) {
  const std::string line = UsageLine(false, "\x1b[2J\n");
  EXPECT_EQ(line, "vandorisema: unknown argument '?[2J?'; usage: vandorisema [--window | --help | --version]\n");
  // C1 controls (CSI 0x9B clears an 8-bit terminal), bytes that are no UTF-8, overlong
  // forms and surrogates show as '?'; printable text of any script shows as it is.
  const struct {
    const char* argument;
    const char* shown;
  } bytes[] = {
      {"\x9b" "2J", "?2J"},                  // a bare C1 byte
      {"\xc2\x9b" "2J", "??2J"},            // C1 written in UTF-8
      {"a\xff\xfe" "b", "a??b"},            // no UTF-8 at all
      {"\xc0\xaf", "??"},                   // an overlong '/'
      {"\xed\xa0\x80", "???"},             // a surrogate
      {"\xd0\xb4\xd0", "д?"},              // a character cut short
      {"--дозa", "--дозa"},
  };
  for (const auto& b : bytes)
    EXPECT_EQ(UsageLine(false, b.argument),
              std::string("vandorisema: unknown argument '") + b.shown + "'; usage: vandorisema [--window | --help | --version]\n")
        << b.argument;
  EXPECT_EQ(UsageLine(true, "-x"), "vandorisema: непонятный аргумент «-x»; вызов: vandorisema [--window | --help | --version]\n");
}

}  // namespace
}  // namespace vand
