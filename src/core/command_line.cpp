#include "core/command_line.h"

#include "platform/cp866.h"

namespace vand {

Command ParseArguments(const std::vector<std::string_view>& arguments) {
  bool help = false, version = false, window = false;
  for (const std::string_view argument : arguments) {
    if (argument == "--window") {
      window = true;
    } else if (argument == "--help") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else {
      return {Action::Usage, false, std::string(argument)};
    }
  }
  if (help) return {Action::Help, false, {}};
  if (version) return {Action::Version, false, {}};
  return {Action::Run, window, {}};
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

constexpr std::string_view kSynopsis = "vandorisema [--window | --help | --version]";

constexpr std::string_view kEnglishHelp =
    "Usage: vandorisema [--window | --help | --version]\n"
    "\n"
    "A full-screen calculator of the daily requirement, the deficit and the dose of\n"
    "potassium, sodium, calcium and magnesium for correcting a patient's electrolyte\n"
    "balance. It runs in a terminal of 80 x 25 characters or more; F1 shows help on\n"
    "every step.\n"
    "\n"
    "  --window     show the program in a window of its own (SDL2) instead of the\n"
    "               terminal; chosen by itself when started without a terminal on a\n"
    "               desktop (DISPLAY or WAYLAND_DISPLAY set)\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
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
    "\n"
    "Полноэкранный калькулятор суточной потребности, дефицита и дозы калия, натрия,\n"
    "кальция и магния для коррекции электролитного баланса больного. Работает в\n"
    "терминале размером не меньше 80 x 25 знаков; F1 на каждом шаге вызывает помощь.\n"
    "\n"
    "  --window     показать программу в собственном окне (SDL2), а не в терминале;\n"
    "               выбирается само, если программа запущена без терминала на рабочем\n"
    "               столе (задан DISPLAY или WAYLAND_DISPLAY)\n"
    "  --help       показать эту справку и выйти\n"
    "  --version    показать версию и выйти\n"
    "\n"
    "Нормы (baza.dat) и помощь (valthelp.dat) читаются из рабочего каталога; если\n"
    "файла там нет, он ищется в $XDG_DATA_HOME/vandorisema (~/.local/share/vandorisema),\n"
    "в папке vandorisema каждого каталога из $XDG_DATA_DIRS (/usr/local/share:/usr/share)\n"
    "и в собственном каталоге программы share/vandorisema. Результаты сохраняются\n"
    "в рабочий каталог.\n"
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
    const std::size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const bool printable = decoded && length == shortest && c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) &&
                           !(c >= 0xd800 && c < 0xe000) && c <= 0x10ffff;
    if (printable) {
      shown.append(argument.substr(start, length));
    } else {
      shown += '?';
      i = start + 1;
    }
  }
  return shown;
}

}  // namespace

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
