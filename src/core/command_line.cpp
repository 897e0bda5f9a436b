#include "core/command_line.h"

#include "platform/messages.h"
#include "text/filled_in.h"
#include "text/printable.h"

namespace vand {

namespace {

bool IsScreenOption(std::string_view argument) {
  return argument == "--window" || argument == "--help" || argument == "-h" || argument == "--version" ||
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
    } else if (argument == "--window") {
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

// The help in English; the key of its translations.
constexpr const char* kHelp = MessageText(
    "Usage: vandorisema [--window | --help | --version]\n"
    "       vandorisema --dose AGE MASS HOURS ION [CONC] [--json]\n"
    "\n"
    "A full-screen calculator of the daily requirement, the deficit and the dose of\n"
    "potassium, sodium, calcium and magnesium for correcting a patient's electrolyte\n"
    "balance. It runs in a terminal of 80 x 25 characters or more; F1 shows help on\n"
    "every step.\n"
    "\n"
    "  --window       show the program in a window of its own (SDL2) instead of the\n"
    "                 terminal; chosen by itself when started without a terminal on\n"
    "                 a desktop (DISPLAY or WAYLAND_DISPLAY set)\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --dose         compute one consultation without a terminal and print the\n"
    "                 results sheet and its cautions: AGE the age group 1-14, MASS\n"
    "                 in kg, HOURS 1-24, ION K, Na, Ca, Mg or 1-4, CONC the plasma\n"
    "                 level in mmol/l (none: 0); a point or a decimal comma; a wrong\n"
    "                 value exits with 2, norms that cannot be read with 1\n"
    "  --json         with --dose: print one JSON object instead\n"
    "\n"
    "Example: vandorisema --dose 13 70 24 Na 110\n"
    "         vandorisema --dose 1 2,5 24 K 3,1 --json\n"
    "\n"
    "The norms (baza.dat) and the help (valthelp.dat) are read from the working\n"
    "directory; a file missing there is looked for in $XDG_DATA_HOME/vandorisema\n"
    "(~/.local/share/vandorisema), in the vandorisema folder of each directory of\n"
    "$XDG_DATA_DIRS (/usr/local/share:/usr/share), and in the program's own\n"
    "share/vandorisema. Saved results are written to the working directory.\n"
    "\n"
    "See vandorisema(1) for the keys, the files and the environment.\n");

}  // namespace

std::string HelpText() { return Translated(kHelp); }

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
