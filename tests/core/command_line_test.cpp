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
      {{"-h"}, Action::Help, ""},
      {{"-V"}, Action::Version, ""},
      {{"-V", "-h"}, Action::Help, ""},
      {{"-v"}, Action::Usage, "-v"},
      {{"-H"}, Action::Usage, "-H"},
      {{"-hV"}, Action::Usage, "-hV"},
      {{"--helpx"}, Action::Usage, "--helpx"},
      {{""}, Action::Usage, ""},
      {{"--help", "baza.dat"}, Action::Usage, "baza.dat"},
      {{"x", "y"}, Action::Usage, "x"},
      {{"--window"}, Action::Run, "", true},
      {{"--window", "--window"}, Action::Run, "", true},
      {{"--windows"}, Action::Usage, "--windows"},
      {{"--window", "--help"}, Action::Help, ""},
      {{"--dose", "13", "70", "24", "Na"}, Action::Dose, ""},
      {{"--json", "--dose", "13"}, Action::Dose, ""},
      {{"--json"}, Action::Usage, "--json"},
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

// Every line of either help fits a terminal of 80 columns with the cursor after it; the
// width is counted in characters (UTF-8 sequences), not bytes.
TEST(CommandLine, HelpLinesFitSeventyNineColumns) {
  for (const bool russian : {false, true}) {
    const std::string help = HelpText(russian);
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\n');
    std::size_t start = 0;
    int lines = 0;
    for (std::size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', start)) {
      const std::string line = help.substr(start, end - start);
      int columns = 0;
      for (const char ch : line) columns += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      EXPECT_LE(columns, 79) << (russian ? "ru: " : "en: ") << line;
      ++lines;
      start = end + 1;
    }
    EXPECT_GT(lines, 10);
    for (const char* option : {"-h, --help", "-V, --version", "--window"})
      EXPECT_NE(help.find(option), std::string::npos) << option;
  }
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
