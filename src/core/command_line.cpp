/*
 * Turns the argument list into one Command, picks the message language from locale values and
 * builds the texts for help, version and wrong usage. ParseArguments reads from left to right and
 * returns at once at --dose or at the first unknown word; the other options are only noted and
 * ranked after the last word. The word it reports as wrong is meant for UsageLine, which passes it
 * through ShownArgument before it is shown. Nothing here prints or reads the environment: values
 * come in as parameters and texts go back as strings.
 */
#include "core/command_line.h"

#include "text/cp866.h"

namespace vand {

// The order of the words matters. An unknown word before --dose ends in Usage, but after --dose no
// word is refused here, so even "--help" there becomes a dose argument.
Command ParseArguments(const std::vector<std::string_view>& arguments) {
  bool help = false, version = false, window = false, json = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--dose") {
      // Everything after it is the consultation, --json wherever it stands.
      Command dose{Action::Dose, false, {}, {}, json};
      // Words are passed on unchecked and in their order, so their number and ranges are left to
      // whoever reads doseArguments: "--dose 13 70 --json 24 Na" gives 13, 70, 24, Na and json
      // set.
      for (std::size_t k = i + 1; k < arguments.size(); ++k) {
        if (arguments[k] == "--json")
          dose.json = true;
        else
          dose.doseArguments.emplace_back(arguments[k]);
      }
      // Of the options noted before --dose only json is carried over; an earlier --window or
      // --help has no effect.
      return dose;
    }
    if (argument == "--json") {
      // Only noted, because a --dose that makes it valid may still follow.
      json = true;
    } else if (argument == "--window") {
      window = true;
    } else if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
    } else {
      // Ends the reading even if help was already asked for: "--help foo" is answered with usage
      // naming foo.
      return {Action::Usage, false, std::string(argument), {}, false};
    }
  }
  if (json) return {Action::Usage, false, "--json", {}, false};  // it only goes with --dose
  // Help outranks version, and both outrank --window, whatever their order: "--window -V -h" gives
  // Help.
  if (help) return {Action::Help, false, {}, {}, false};
  if (version) return {Action::Version, false, {}, {}, false};
  return {Action::Run, window, {}, {}, false};
}

// The first value that is set and not empty decides alone, even when it is not Russian: "C" in
// lcAll with "ru_RU.UTF-8" in lang gives false.
bool RussianMessages(const std::optional<std::string>& lcAll, const std::optional<std::string>& lcMessages,
                     const std::optional<std::string>& lang) {
  std::string_view locale;
  // Pointers, because a braced list of the optionals themselves would copy the strings, and locale
  // would be left viewing a copy that is gone after the loop.
  for (const auto* v : {&lcAll, &lcMessages, &lang})
    if (*v && !(*v)->empty()) {
      locale = **v;
      break;
    }
  if (locale.substr(0, 2) != "ru") return false;
  // The length is tested first, since "ru" has no third character to look at. Requiring a
  // separator keeps out longer language codes that merely begin with ru, such as "rue".
  return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

namespace {

constexpr std::string_view kSynopsis = "vandorisema [--window | --help | --version]";

// The limits quoted here, such as age group 1-14 and hours 1-24, are plain text tied to no
// constant; a change to them must be made by hand here and in kRussianHelp.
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

namespace {

std::string ShownArgument(std::string_view argument) {
  // Only printable characters of valid UTF-8 reach the terminal: a control byte, a C1
  // control (which an 8-bit terminal obeys as CSI and the like) or a byte that is no
  // UTF-8 shows as '?'.
  std::string shown;
  for (std::size_t i = 0; i < argument.size();) {
    const std::size_t start = i;
    char32_t c = 0;
    const bool decoded = cp866_detail::DecodeUtf8(argument, i, c);
    const std::size_t length = i - start;
    // The fewest bytes UTF-8 needs for this code point. A longer spelling is invalid: "/" written
    // as C0 AF would take two bytes where one is enough, and is refused.
    const std::size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // The last two tests refuse surrogates and values above 0x10FFFF, which valid UTF-8 cannot
    // hold, so the result does not depend on the decoder having turned them away.
    const bool printable = decoded && length == shortest && c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) &&
                           !(c >= 0xd800 && c < 0xe000) && c <= 0x10ffff;
    if (printable) {
      shown.append(argument.substr(start, length));
    } else {
      shown += '?';
      // Goes on exactly one byte after the start, wherever the decoder left i, so the loop always
      // advances and a good character after a bad byte is not lost. A refused character of two
      // bytes, such as U+009B, therefore shows as two "?".
      i = start + 1;
    }
  }
  return shown;
}

}  // namespace

// The result stays a single line whatever the argument holds, because ShownArgument turns line
// feeds into "?".
std::string UsageLine(bool russian, std::string_view wrongArgument) {
  std::string line = "vandorisema: ";
  line += russian ? "непонятный аргумент «" : "unknown argument '";
  line += ShownArgument(wrongArgument);
  line += russian ? "»; вызов: " : "'; usage: ";
  line += kSynopsis;
  line += '\n';
  return line;
}

}  // namespace vand
