#include "core/command_line.h"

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

bool RussianMessages(const std::optional<std::string>& lcAll, const std::optional<std::string>& lcMessages,
                     const std::optional<std::string>& lang) {
  std::string_view locale;
  for (const auto* v : {&lcAll, &lcMessages, &lang})
    if (*v && !(*v)->empty()) {
      locale = **v;
      break;
    }
  if (locale.substr(0, 2) != "ru") return false;
  return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

namespace {

constexpr std::string_view kEnglishHelp =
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
    "See vandorisema(1) for the keys, the files and the environment.\n";

constexpr std::string_view kRussianHelp =
    "Вызов: vandorisema [--window | --help | --version]\n"
    "       vandorisema --dose ВОЗРАСТ МАССА ЧАСЫ ИОН [КОНЦ] [--json]\n"
    "\n"
    "Полноэкранный калькулятор суточной потребности, дефицита и дозы калия, натрия,\n"
    "кальция и магния для коррекции электролитного баланса больного. Работает в\n"
    "терминале размером не меньше 80 x 25 знаков; F1 на каждом шаге вызывает помощь.\n"
    "\n"
    "  --window       показать программу в собственном окне (SDL2), а не в\n"
    "                 терминале; выбирается само, если программа запущена без\n"
    "                 терминала на рабочем столе (задан DISPLAY или WAYLAND_DISPLAY)\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -V, --version  показать версию и выйти\n"
    "  --dose         рассчитать одну консультацию без терминала и вывести лист\n"
    "                 результатов и предостережения: ВОЗРАСТ - группа 1-14, МАССА\n"
    "                 в кг, ЧАСЫ 1-24, ИОН K, Na, Ca, Mg или 1-4, КОНЦ - уровень\n"
    "                 в плазме, ммоль/л (нет: 0); точка или запятая; код выхода 2\n"
    "                 при неверном значении, 1 - если нормы не прочитать\n"
    "  --json         вместе с --dose: вывести один объект JSON\n"
    "\n"
    "Пример: vandorisema --dose 13 70 24 Na 110\n"
    "        vandorisema --dose 1 2,5 24 K 3,1 --json\n"
    "\n"
    "Нормы (baza.dat) и помощь (valthelp.dat) читаются из рабочего каталога; если\n"
    "файла там нет, он ищется в $XDG_DATA_HOME/vandorisema\n"
    "(~/.local/share/vandorisema), в папке vandorisema каждого каталога из\n"
    "$XDG_DATA_DIRS (/usr/local/share:/usr/share) и в собственном каталоге программы\n"
    "share/vandorisema. Результаты сохраняются в рабочий каталог.\n"
    "\n"
    "Клавиши, файлы и переменные окружения описаны в man vandorisema.\n";

}  // namespace

std::string HelpText(bool russian) { return std::string(russian ? kRussianHelp : kEnglishHelp); }

std::string VersionText() { return std::string("vandorisema ") + VAND_VERSION + "\n"; }

std::string UsageLine(bool russian, const Command& command) {
  const std::string shown = PrintableText(command.wrongArgument);
  std::string text = "vandorisema: ";
  if (command.withDose)
    text += russian ? "«" + shown + "» не сочетается с --dose\n" : "'" + shown + "' does not go with --dose\n";
  else
    text += russian ? "непонятный аргумент «" + shown + "»\n" : "unknown argument '" + shown + "'\n";
  // The two forms of the command, as the help begins.
  const std::string_view help = russian ? kRussianHelp : kEnglishHelp;
  const std::string_view forms = help.substr(0, help.find("\n\n") + 1);
  text += russian ? "вызов:" : "usage:";
  text += forms.substr(forms.find(':') + 1);
  return text;
}

std::string OutputFailureLine(bool russian, std::string_view reason) {
  return std::string(russian ? "vandorisema: ответ не записан: " : "vandorisema: cannot write the answer: ") +
         PrintableText(reason) + "\n";
}

}  // namespace vand
