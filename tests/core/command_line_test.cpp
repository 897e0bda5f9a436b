// The arguments: what each asks for, and the usage line.

#include "core/command_line.h"

#include <gtest/gtest.h>

#include "core/dose_command.h"

namespace vand {
namespace {

struct ArgumentsCase {
  std::vector<std::string_view> arguments;
  Action action;
  const char* wrong;
  bool window = false;
  bool withDose = false;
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
      // The consultation answers without a screen: any screen option beside it is a mistake.
      {{"--help", "--dose", "13", "70", "24", "Na"}, Action::Usage, "--help", false, true},
      {{"--window", "--dose", "13", "70", "24", "Na"}, Action::Usage, "--window", false, true},
      {{"-V", "--json", "--dose", "13"}, Action::Usage, "-V", false, true},
      {{"--dose", "13", "70", "24", "Na", "-h"}, Action::Usage, "-h", false, true},
      {{"--dose", "--window", "13", "70", "24", "Na"}, Action::Usage, "--window", false, true},
  };
  for (const ArgumentsCase& c : cases) {
    const Command command = ParseArguments(c.arguments);
    std::string shown;
    for (auto a : c.arguments) shown += std::string(a) + " ";
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.wrongArgument, c.wrong) << shown;
    EXPECT_EQ(command.window, c.window) << shown;
    EXPECT_EQ(command.withDose, c.withDose) << shown;
  }
}

Command Wrong(std::string argument, bool withDose = false) {
  Command command{Action::Usage, false, std::move(argument), {}, false};
  command.withDose = withDose;
  return command;
}

constexpr const char* kEnglishForms =
    "usage: vandorisema [--window | --help | --version]\n"
    "       vandorisema --dose AGE MASS HOURS ION [CONC] [--json]\n";

TEST(CommandLine, UsageShowsBothFormsAndCannotDriveTheTerminal) {
  EXPECT_EQ(UsageLine(Wrong("\x1b[2J\n")), std::string("vandorisema: unknown argument '?[2J?'\n") + kEnglishForms);
  EXPECT_EQ(UsageLine(Wrong("--help", true)), std::string("vandorisema: '--help' does not go with --dose\n") + kEnglishForms);
}

// C1 controls (CSI 0x9B clears an 8-bit terminal, 0x9D begins an OSC), bytes that are no
// UTF-8, overlong forms and surrogates show as '?'; printable text of any script shows as
// it is. Every message that quotes an argument shows it so.
TEST(CommandLine, QuotedArgumentsShowOnlyPrintableText) {
  const struct {
    const char* argument;
    const char* shown;
  } bytes[] = {
      {"\x1b[2J\n", "?[2J?"},
      {"\x9b" "2J", "?2J"},                  // a bare C1 byte
      {"\xc2\x9b" "2J", "??2J"},            // C1 written in UTF-8
      {"\xc2\x9d" "0;x\xc2\x9c", "??0;x??"},  // an OSC and its end
      {"a\xff\xfe" "b", "a??b"},            // no UTF-8 at all
      {"\xc0\xaf", "??"},                   // an overlong '/'
      {"\xed\xa0\x80", "???"},             // a surrogate
      {"\xd0\xb4\xd0", "д?"},              // a character cut short
      {"a\x7f", "a?"},
      {"--дозa", "--дозa"},
  };
  for (const auto& b : bytes) {
    EXPECT_EQ(UsageLine(Wrong(b.argument)),
              std::string("vandorisema: unknown argument '") + b.shown + "'\n" + kEnglishForms)
        << b.argument;
    const auto parsed = ParseDoseArguments({"13", "70", "24", "Na", b.argument});
    ASSERT_TRUE(std::holds_alternative<DoseArgumentError>(parsed)) << b.argument;
    EXPECT_NE(std::get<DoseArgumentError>(parsed).message.find(std::string("'") + b.shown + "'"), std::string::npos)
        << std::get<DoseArgumentError>(parsed).message;
  }
}

}  // namespace
}  // namespace vand
