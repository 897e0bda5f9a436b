#include "platform/tty/terminal_setup.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncurses.h>
#include <term.h>
#include <termcap.h>

#include "platform/tty/glyph_encoding.h"
#include "platform/tty/key_decoding.h"
#include "platform/posix/terminal_signals.h"
#include "text/printable.h"

namespace vand {

namespace {

std::string* gSink = nullptr;

int ToSink(int ch) {
  gSink->push_back(static_cast<char>(ch));
  return ch;
}

// A capability as the terminal is to get it: through tputs, at no baud rate, so that its
// padding ("$<2>") is taken out rather than sent.
std::string Cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  gSink = &out;
  const short speed = ospeed;
  ospeed = 0;
  tputs(s, 1, ToSink);
  ospeed = speed;
  gSink = nullptr;
  return out;
}

int EnvNumber(const char* name) {
  const char* s = std::getenv(name);
  if (s == nullptr) return 0;
  char* end = nullptr;
  const long n = std::strtol(s, &end, 10);
  return end != s && *end == '\0' && n > 0 && n < 10000 ? static_cast<int>(n) : 0;
}

// The keys the terminal's type names, and those that arrive whatever it says.
std::vector<KeySequence> KeysOfCurrentTerminal() {
  std::vector<KeySequence> keys;
  for (const NamedKey& k : TerminfoKeys()) {
    const char* s = tigetstr(const_cast<char*>(k.capability));
    if (s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0') keys.push_back({s, k.key});
  }
  for (const ExtraKeySequence& k : ExtraKeySequences()) keys.push_back({k.bytes, k.key});
  return keys;
}

}  // namespace

TerminalSetup::TerminalSetup() {
  std::shared_ptr<const GlyphEncoding> glyphs = Locale();
  Terminfo(std::move(glyphs));
  Tty();
}

std::shared_ptr<const GlyphEncoding> TerminalSetup::Locale() {
  // Only the character set is taken from the user's locale: the program formats its
  // numbers itself, with the point, and its texts are its own.
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  if (codeset == "UTF-8") return nullptr;
  // A Cyrillic set of its own (KOI8-R, CP866, CP1251, ISO-8859-5) is what the terminal
  // shows, and the keys come in it: the screen is sent in it. Any other set lacks the
  // Cyrillic: prefer UTF-8 over printing junk.
  if (auto own = GlyphEncoding::For(codeset)) return std::make_shared<const GlyphEncoding>(std::move(*own));
  if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "en_US.UTF-8"))
    throw TerminalUnavailable("a UTF-8 locale is needed (for example LANG=C.UTF-8)");
  return nullptr;
}

// The one look at the terminal type's entry: what the screen writer may send, the keys,
// the modes to enter and leave, the size where the terminal cannot tell its own.
void TerminalSetup::Terminfo(std::shared_ptr<const GlyphEncoding> glyphs) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw TerminalUnavailable("it must run in a terminal (standard input and output)");
  const char* term = std::getenv("TERM");
  const std::string name = term ? term : "";
  int err = 0;
  if (name.empty() || setupterm(nullptr, STDOUT_FILENO, &err) != OK)
    throw TerminalUnavailable("the terminal type '{1}' is unknown; set TERM, for example TERM=xterm-256color",
                              PrintableText(name));
  caps_ = CapsOfCurrentTerminal();
  showsBraille_ = name != "linux" && !name.starts_with("linux-");
  caps_.glyphs = std::move(glyphs);
  // A screen that cannot be placed cell by cell or cleared would never show the lists.
  if (caps_.cup.empty() || caps_.clear.empty()) {
    del_curterm(cur_term);
    throw TerminalUnavailable(
        "the terminal type '{1}' cannot place the cursor or clear the screen; set TERM, for example "
        "TERM=xterm-256color",
        PrintableText(name));
  }
  std::string smcup = Cap("smcup");
  std::string rmcup = Cap("rmcup");
  // An xterm's alternate screen also saves the window's title and gives it back; the
  // program never sets a title, so there is nothing to save.
  constexpr std::string_view kSaveTitle = "\033[22;0;0t", kRestoreTitle = "\033[23;0;0t";
  if (smcup.ends_with(kSaveTitle) && rmcup.ends_with(kRestoreTitle)) {
    smcup.resize(smcup.size() - kSaveTitle.size());
    rmcup.resize(rmcup.size() - kRestoreTitle.size());
  }
  // Without an alternate screen (the Linux console, a VT220) the way out clears the
  // screen, so that no patient's numbers stay on it.
  // An alternate screen left as an xterm's is (DECRC) gives back the colours and the
  // character set of the moment it was entered: a reset of them before it would be
  // undone at once.
  const bool restoresPen = rmcup.find("\033[?1049l") != std::string::npos || rmcup.ends_with("\0338");
  leave_ = (smcup.empty() || rmcup.empty() ? Cap("sgr0") + Cap("rmkx") + Cap("clear")
                                           : (restoresPen ? std::string() : Cap("sgr0")) + Cap("rmkx") + rmcup) +
           Cap("cnorm");
  enter_ = smcup + Cap("smkx") + Cap("civis");
  // An xterm (its terminfo's meta mode is DECSET 1034) sends Alt with a digit as an 8-bit
  // character unless asked for Escape and the digit, which is how Alt+1 reaches the
  // program as F1. Asked for while the program runs, and set back (xterm's default) on
  // every way out, since leave_ is what each of them sends.
  // The two go in one sequence, which an xterm takes mode by mode. The modes of the
  // terminal type's own strings stay one to a sequence: some terminals (libvterm among
  // them) take only the first mode of a sequence.
  if (Cap("smm") == "\033[?1034h") {
    enter_ += "\033[?1036;1039h";
    leave_ += "\033[?1036;1039l";
  }
  // No tab stops are set: another program may have left stops of its own, so the writer
  // could move by tabs only after setting them all, about 60 bytes at 80 columns, and
  // the program's screens save a few bytes by tabs at most (3 on the title screen, none on
  // a list move).
  // Where the terminal cannot tell its size, the size the environment or the terminal
  // type gives.
  fallbackRows_ = EnvNumber("LINES");
  fallbackColumns_ = EnvNumber("COLUMNS");
  if (fallbackRows_ == 0) fallbackRows_ = std::max(0, tigetnum(const_cast<char*>("lines")));
  if (fallbackColumns_ == 0) fallbackColumns_ = std::max(0, tigetnum(const_cast<char*>("cols")));
  keys_ = KeysOfCurrentTerminal();
  // The entry stays loaded: the writer expands its strings for as long as the program runs.
}

// The tty's modes for keys one at a time, and the modes of the screen sent once.
void TerminalSetup::Tty() {
  if (tcgetattr(STDIN_FILENO, &saved_) == 0) haveModes_ = true;
  terminal_signals::Install();

  if (haveModes_) {
    program_ = saved_;
    // Keys one at a time without echo, Enter as CR; Ctrl+S and Ctrl+Q are keys here, not
    // a way to freeze the screen; and a line feed only moves down, which the screen
    // writer counts on. Ctrl+C and Ctrl+Z stay signals.
    program_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    program_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR);
    program_.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    program_.c_cc[VMIN] = 1;
    program_.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &program_);
  }
  caps_.lineFeedKeepsColumn = haveModes_;

  if (const char* tty = ttyname(STDOUT_FILENO)) ttyFd_ = open(tty, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  terminal_signals::Arm(ttyFd_, leave_, enter_, saved_, program_);
  terminal_signals::WriteBestEffort(ttyFd_ >= 0 ? ttyFd_ : STDOUT_FILENO, enter_, 1000);
}

TerminalSetup::~TerminalSetup() {
  Restore();
  terminal_signals::Uninstall();
  if (ttyFd_ >= 0) close(ttyFd_);
}

void TerminalSetup::Restore() {
  if (restored_) return;
  restored_ = true;
  terminal_signals::Disarm();
  // The way out never hangs on a terminal that has stopped reading.
  terminal_signals::WriteBestEffort(ttyFd_ >= 0 ? ttyFd_ : STDOUT_FILENO, leaveFirst_ + leave_, 500);
  if (haveModes_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void TerminalSetup::Size(int& termRows, int& termColumns) const {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    termRows = ws.ws_row, termColumns = ws.ws_col;
  } else {
    termRows = fallbackRows_, termColumns = fallbackColumns_;
  }
}

}  // namespace vand
