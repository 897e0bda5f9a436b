#include "core/command_line.h"

#include "platform/messages.h"
#include "platform/release_machine.h"
#include "text/filled_in.h"
#include "text/printable.h"

namespace vand {

namespace {

bool IsWindowOption(std::string_view argument) { return HelpOfMachine().offersWindow && argument == "--window"; }

bool IsScreenOption(std::string_view argument) {
  return IsWindowOption(argument) || argument == "--help" || argument == "-h" || argument == "--version" ||
         argument == "-V";
}

Command Conflict(std::string_view option) {
  Command usage{Action::Usage, false, std::string(option), {}, false};
  usage.withDose = true;
  return usage;
}

}  // namespace

Command ParseArguments(const std::vector<std::string_view>& arguments) {
  bool help = false, version = false, window = false, json = false;
  std::string_view screenOption;  // the last of --help, --version, --window met
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--dose") {
      // The consultation answers without a screen: an option for the screen or another
      // answer beside it asks for two things at once.
      if (!screenOption.empty()) return Conflict(screenOption);
      // Everything after it is the consultation, --json wherever it stands.
      Command dose{Action::Dose, false, {}, {}, json};
      for (std::size_t k = i + 1; k < arguments.size(); ++k) {
        if (arguments[k] == "--json")
          dose.json = true;
        else if (IsScreenOption(arguments[k]))
          return Conflict(arguments[k]);
        else
          dose.doseArguments.emplace_back(arguments[k]);
      }
      return dose;
    }
    if (argument == "--json") {
      json = true;
    } else if (IsWindowOption(argument)) {
      window = true;
      screenOption = argument;
    } else if (argument == "--help" || argument == "-h") {
      help = true;
      screenOption = argument;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
      screenOption = argument;
    } else {
      return {Action::Usage, false, std::string(argument), {}, false};
    }
  }
  if (json) return {Action::Usage, false, "--json", {}, false};  // it only goes with --dose
  if (help) return {Action::Help, false, {}, {}, false};
  if (version) return {Action::Version, false, {}, {}, false};
  return {Action::Run, window, {}, {}, false};
}

namespace {

// The help in English, the key of its translations, in pieces around what each machine
// says of itself.
constexpr const char* kUsageLead = MessageText("Usage:");
constexpr const char* kDescription = MessageText(
    "       vandorisema --dose AGE MASS HOURS ION [CONC] [--json]\n"
    "\n"
    "A full-screen calculator of the daily requirement, the deficit and the dose of\n"
    "potassium, sodium, calcium and magnesium for correcting a patient's electrolyte\n"
    "balance. It runs on a screen of 80 x 25 characters or more; F1 shows help on\n"
    "every step.\n"
    "\n");
constexpr const char* kCommonOptions = MessageText(
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --dose         compute one consultation without a screen and print the\n"
    "                 results sheet and its cautions: AGE the age group 1-14, MASS\n"
    "                 in kg, HOURS 1-24, ION K, Na, Ca, Mg or 1-4, CONC the plasma\n"
    "                 level in mmol/l (none: 0); a point or a decimal comma\n"
    "  --json         with --dose: print one JSON object instead\n"
    "\n"
    "Exit status: 0 done, 1 the program could not start or read the norms, 2 a\n"
    "wrong argument, 3 the answer could not be written out whole.\n"
    "\n"
    "Example: vandorisema --dose 13 70 24 Na 110\n"
    "         vandorisema --dose 1 2,5 24 K 3,1 --json\n"
    "\n");

}  // namespace

std::string HelpText() {
  const MachineHelp& machine = HelpOfMachine();
  std::string text = Translated(kUsageLead) + " vandorisema " + machine.screenOptions;
  text += Translated(kDescription);
  if (*machine.optionLines != '\0') text += Translated(machine.optionLines);
  text += Translated(kCommonOptions);
  text += Translated(machine.filesParagraph);
  return text;
}

std::string VersionText() { return std::string("vandorisema ") + VAND_VERSION + "\n"; }

std::string UsageLine(const Command& command) {
  const std::string shown = PrintableText(command.wrongArgument);
  std::string text = "vandorisema: ";
  text += FilledIn(command.withDose ? Translated("'{1}' does not go with --dose") : Translated("unknown argument '{1}'"),
                   {shown});
  // The two forms of the command, as the help begins.
  const std::string help = HelpText();
  const std::string_view forms = std::string_view(help).substr(0, help.find("\n\n") + 1);
  text += "\n" + Translated("usage:");
  text += forms.substr(forms.find(':') + 1);
  return text;
}

std::string OutputFailureLine(std::string_view reason) {
  return "vandorisema: " + FilledIn(Translated("cannot write the answer: {1}"), {PrintableText(reason)}) + "\n";
}

}  // namespace vand
