/*
 * Shows the program's 80 x 25 screen, text or graphics, in a terminal through ncurses and turns
 * what the terminal sends into DOS key codes. The constructor checks the terminal, saves its
 * settings, installs the signal handlers and then starts curses, in that order. Present draws a
 * whole display state and keeps it, so that ReadKey can draw it again after a resize. A stop
 * signal sets a flag and wakes the wait in ReadKey, which throws TerminalClosed so that the
 * program unwinds. The terminal is put back by Restore on the normal way out and by
 * EmergencyRestore from a handler; gRestored keeps the second from repeating the first.
 */
#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#ifndef NCURSES_WIDECHAR
// Has to stand before ncurses.h, which otherwise may not declare the wide character calls used
// below, such as get_wch and setcchar.
#define NCURSES_WIDECHAR 1
#endif
#include <ncurses.h>
#include <term.h>

#include "platform/cp866.h"

namespace vand {

namespace {

// ---- Signals. Handlers may only touch these. ----
std::atomic<int> gStopSignal{0};
// Read end, then write end; -1 means there is no pipe. Both ends are non-blocking, so the handler
// cannot hang on a full pipe and ReadKey can empty it until a read fails.
int gWakePipe[2] = {-1, -1};
termios gSavedTermios{};
bool gTermiosSaved = false;
char gRestoreSequence[256] = {};
std::size_t gRestoreLength = 0;
// True while there is nothing to undo. The constructor clears it as its last step, when the
// restore sequence is complete.
std::atomic<bool> gRestored{true};

void EmergencyRestore() {
  // Async-signal-safe: the escape sequences were prepared at start.
  if (gRestored.exchange(true)) return;
  if (gRestoreLength) {
    [[maybe_unused]] auto n = write(STDOUT_FILENO, gRestoreSequence, gRestoreLength);
  }
  if (gTermiosSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

// The first stop signal just leaves a note for ReadKey; a second one, of whichever kind, ends the
// process from here.
void OnStopSignal(int sig) {
  if (gStopSignal.load() != 0) {
    // Asked twice: the program is not getting to its next wait, so leave now.
    EmergencyRestore();
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so the default action takes effect when
    // the handler returns.
    raise(sig);
    return;
  }
  gStopSignal.store(sig);
  // The flag alone is not enough: a signal that lands after ReadKey has tested it but before poll
  // starts would leave poll asleep. The byte stays in the pipe, so that poll returns at once.
  if (gWakePipe[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] auto n = write(gWakePipe[1], &b, 1);
  }
}

void OnFatalSignal(int sig) {
  EmergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Runs for an exception that nobody catches. The SIGABRT from abort goes through OnFatalSignal as
// well, where EmergencyRestore finds its work done.
void OnTerminate() {
  EmergencyRestore();
  std::abort();
}

// ---- Colours. ----
constexpr std::array<unsigned, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// DOS colour number to ANSI colour number: DOS 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits go through the table and the bright bit stays: DOS 14 gives 3 + 8 = 11.
int AnsiOf(int dos) { return kDosToAnsi[dos & 7] + (dos & 8); }

// Takes 16..255. From 232 on come the greys, 8 to 238 in steps of 10; below that a 6 x 6 x 6 cube,
// where index 19 is step 3 of blue alone, 0x0000AF.
unsigned Xterm256Rgb(int index) {
  static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const unsigned g = 8 + 10 * (index - 232);
    return g << 16 | g << 8 | g;
  }
  const int i = index - 16;
  return unsigned(levels[i / 36]) << 16 | unsigned(levels[i / 6 % 6]) << 8 | unsigned(levels[i % 6]);
}

// Smallest squared distance over red, green and blue; on a tie the lower index stays. 0x555555 (85
// each) gives 240, the grey of 88, at a distance of 27.
int Nearest256(unsigned rgb) {
  // Only 16..255: the first sixteen follow the user's theme and may be anything.
  int best = 16;
  long bestDistance = LONG_MAX;
  for (int i = 16; i < 256; ++i) {
    const unsigned c = Xterm256Rgb(i);
    const long dr = long(c >> 16) - long(rgb >> 16), dg = long(c >> 8 & 255) - long(rgb >> 8 & 255),
               db = long(c & 255) - long(rgb & 255);
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

struct Style {
  int pair = 0;
  attr_t attr = A_NORMAL;
};

}  // namespace

// The -1 sizes differ from any real window, so the first Present clears the screen. oldActions is
// indexed by signal number and lets the destructor put back what was there before.
struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  std::array<std::array<Style, 8>, 16> styles{};  // [foreground][dark background]
  DisplayState last{};
  bool havePresented = false;
  int drawnRows = -1, drawnColumns = -1;
  bool restored = false;
  std::array<struct sigaction, 32> oldActions{};
};

namespace {

void InstallSignals(std::array<struct sigaction, 32>& old) {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStopSignal;  // no SA_RESTART: a blocked wait wakes up
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, &old[sig]);
  struct sigaction fatal{};
  sigemptyset(&fatal.sa_mask);
  fatal.sa_handler = OnFatalSignal;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) sigaction(sig, &fatal, &old[sig]);
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  // With SIGPIPE ignored, a write to a reader that has gone fails with an error and does not end
  // the process.
  sigaction(SIGPIPE, &ignore, &old[SIGPIPE]);
  // A file grown past the size limit must fail its write (EFBIG, a full disk) instead of
  // killing the program with the terminal still in its hands.
  sigaction(SIGXFSZ, &ignore, &old[SIGXFSZ]);
}

void AppendCapability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a string
  // capability.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  const std::size_t n = std::strlen(s);
  // A sequence that does not fit is left out whole, since half an escape sequence would put junk
  // on the screen.
  if (gRestoreLength + n >= sizeof gRestoreSequence) return;
  std::memcpy(gRestoreSequence + gRestoreLength, s, n);
  gRestoreLength += n;
}

void DefineExtraKeys() {
  // F1 to F4 arrive in several encodings whatever terminfo says; Alt+1, Alt+2, Alt+3 and
  // Alt+0 stand for F1, F2, F3 and F10 where the terminal keeps those for itself.
  static const struct {
    const char* seq;
    int code;
  } keys[] = {
      {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
      {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},  {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},  {"\033[1P", KEY_F(1)},  {"\033[1Q", KEY_F(2)},  {"\033[1R", KEY_F(3)},
      {"\033[1S", KEY_F(4)},  {"\033[21~", KEY_F(10)}, {"\0331", KEY_F(1)},   {"\0332", KEY_F(2)},
      {"\0333", KEY_F(3)},    {"\0330", KEY_F(10)},   {"\033[H", KEY_HOME},   {"\033[F", KEY_END},
      {"\033OH", KEY_HOME},   {"\033OF", KEY_END},    {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},
      {"\033[7~", KEY_HOME},  {"\033[8~", KEY_END},   {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},
      {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
      {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
  };
  // Key definitions belong to the current curses screen, so this has to run after newterm.
  for (const auto& k : keys) define_key(k.seq, k.code);
}

// Fills the style for each of 16 foregrounds on 8 backgrounds, by what the terminal offers: no
// colours, 16 or more with a pair for each combination, or eight with bold for the bright half.
void SetUpColours(std::array<std::array<Style, 8>, 16>& styles) {
  // Without colours, any background but black shows as reverse video and a bright foreground as
  // bold.
  if (!has_colors() || start_color() == ERR) {
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        styles[fg][bg].attr = (bg != 0 ? A_REVERSE : A_NORMAL) | (fg >= 8 ? A_BOLD : A_NORMAL);
    return;
  }
  // On a direct colour terminal the colour number is the RGB value itself, so the VGA values go in
  // unchanged.
  const bool direct = tigetflag(const_cast<char*>("RGB")) > 0 || COLORS >= 0x1000000;
  // 16 x 8 combinations take pairs 1 to 128, so 128 pairs counted from 0 would be one too few.
  const bool enoughPairs = COLOR_PAIRS > 128;
  if (COLORS >= 16 && enoughPairs) {
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        int f, b;
        if (direct) {
          f = int(kVga[fg]), b = int(kVga[bg]);
        } else if (COLORS >= 256) {
          f = Nearest256(kVga[fg]), b = Nearest256(kVga[bg]);
        } else {
          f = AnsiOf(fg), b = AnsiOf(bg);
        }
        const int pair = 1 + fg * 8 + bg;
        // init_pair takes shorts, which cannot hold an RGB value; the extended call takes ints.
        init_extended_pair(pair, f, b);
        styles[fg][bg] = {pair, A_NORMAL};
      }
    return;
  }
  // Eight colours and as few as 64 pairs: pair 0 is white on black, bright shows bold.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  int next = 1;
  for (int fg = 0; fg < 8; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      int pair = 0;
      // Grey on black uses pair 0, so the other 63 combinations fit pairs 1 to 63 of a 64-pair
      // terminal. Once the pairs run out, the rest fall back to pair 0.
      if (!(fg == 7 && bg == 0) && next < COLOR_PAIRS) {
        pair = next++;
        init_pair(static_cast<short>(pair), static_cast<short>(AnsiOf(fg)), static_cast<short>(AnsiOf(bg)));
      }
      styles[fg][bg] = {pair, A_NORMAL};
      styles[fg + 8][bg] = {pair, A_BOLD};
    }
}

void DrawNotice(int nrows, int cols) {
  const char* noticeLines[] = {"Увеличьте окно терминала", "до 80 x 25 символов.", "",
                         "Please enlarge the terminal", "to 80 x 25 characters."};
  const int count = 5;
  // Centres the five lines: 24 rows give (24 - 5) / 2 = 9. A window of fewer rows starts at the
  // top and drops the last lines.
  const int top = nrows > count ? (nrows - count) / 2 : 0;
  for (int i = 0; i < count && top + i < nrows; ++i) {
    std::wstring w;
    std::mbstate_t st{};
    const char* p = noticeLines[i];
    wchar_t buffer[64];
    const std::size_t n = std::mbsrtowcs(buffer, &p, 63, &st);
    // A line that the locale cannot convert stays empty.
    if (n != static_cast<std::size_t>(-1)) w.assign(buffer, n);
    // Cut to the window's width so that the text does not wrap onto the next row.
    if (static_cast<int>(w.size()) > cols) w.resize(static_cast<std::size_t>(cols));
    mvaddwstr(top + i, std::max(0, (cols - static_cast<int>(w.size())) / 2), w.c_str());
  }
}

}  // namespace

// Stays set after the program has unwound, until another CursesTerminal is made; 0 means no stop
// was asked for.
int PendingStopSignal() { return gStopSignal.load(); }

CursesTerminal::CursesTerminal() : s_(std::make_unique<State>()) {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    // The screen needs box drawing and Cyrillic: prefer UTF-8 over printing junk.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "en_US.UTF-8"))
      throw TerminalUnavailable("a UTF-8 locale is needed (for example LANG=C.UTF-8)");
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw TerminalUnavailable("it must run in a terminal (standard input and output)");
  const char* term = std::getenv("TERM");
  int err = 0;
  // With a place for the error code, setupterm returns a failure that can be thrown with a
  // message; without one it would print its own and exit.
  if (term == nullptr || *term == '\0' || setupterm(nullptr, STDOUT_FILENO, &err) != OK)
    throw TerminalUnavailable(std::string("the terminal type '") + (term ? term : "") +
                              "' is unknown; set TERM, for example TERM=xterm-256color");
  // That was a trial; newterm loads the description again for itself.
  del_curterm(cur_term);

  // Has to come before curses changes the modes, as these are the settings both restore paths go
  // back to.
  if (tcgetattr(STDIN_FILENO, &gSavedTermios) == 0) gTermiosSaved = true;
  // A pipe from an earlier instance is used again. If none can be made, ReadKey polls the keyboard
  // alone and relies on the signal to interrupt it.
  if (gWakePipe[0] < 0 && pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  gStopSignal.store(0);
  // Own the stop signals before curses starts, so that a stop unwinds the program.
  InstallSignals(s_->oldActions);
  std::set_terminate(OnTerminate);

  // Milliseconds that curses waits after an Esc byte for the rest of a key sequence; a lone Esc
  // key is reported after this time.
  set_escdelay(25);
  s_->screen = newterm(nullptr, stdout, stdin);
  if (s_->screen == nullptr) throw TerminalUnavailable("the terminal cannot be opened");
  set_term(s_->screen);
  // Unlike raw mode, this leaves Ctrl+C to arrive as SIGINT, which OnStopSignal handles.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // get_wch must not block: ReadKey does its waiting in poll, where the wake pipe can end it.
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  DefineExtraKeys();
  SetUpColours(s_->styles);

  gRestoreLength = 0;
  // Attributes off, keypad mode off, back from the alternate screen, cursor on. They are looked up
  // now because a signal handler may not call tigetstr.
  for (const char* cap : {"sgr0", "rmkx", "rmcup", "cnorm"}) AppendCapability(cap);
  gRestored.store(false);
}

// The signal actions go back last, so that a stop during the clean-up still meets the handlers of
// this class.
CursesTerminal::~CursesTerminal() {
  Restore();
  if (s_->screen) delscreen(s_->screen);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGPIPE, SIGXFSZ})
    sigaction(sig, &s_->oldActions[sig], nullptr);
}

// May be called early and again by the destructor; the second call does nothing.
void CursesTerminal::Restore() {
  if (s_->restored) return;
  s_->restored = true;
  curs_set(1);
  endwin();
  gRestored.store(true);
  if (gTermiosSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

// Ends the process by the signal itself, so that its parent sees the true cause. No destructors
// run, so Restore has to come first.
void CursesTerminal::RaiseDefault(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

void CursesTerminal::Present(const DisplayState& display) {
  // On a resize ReadKey passes this same object in, and the line assigns it to itself.
  s_->last = display;
  s_->havePresented = true;
  int nrows, cols;
  getmaxyx(stdscr, nrows, cols);
  // A new size moves the centred picture, and cells of the old position would stay behind without
  // the erase.
  if (nrows != s_->drawnRows || cols != s_->drawnColumns) {
    erase();
    s_->drawnRows = nrows, s_->drawnColumns = cols;
  }
  if (nrows < kRows || cols < kColumns) {
    // Too small: never a clipped or wrapped screen, only the notice until it fits.
    erase();
    DrawNotice(nrows, cols);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  // A window of 100 x 30 leaves 2 rows above and 10 columns to the left.
  const int top = (nrows - kRows) / 2, left = (cols - kColumns) / 2;
  cchar_t cc;
  wchar_t wc[2] = {L' ', L'\0'};
  if (display.mode == DisplayMode::Text && display.text) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const Cell& cell = (*display.text)[r * kColumns + c];
        // The masks keep both indexes inside the table of 16 foregrounds and 8 backgrounds.
        const Style& st = s_->styles[cell.fg & 15][cell.bg & 7];
        wc[0] = static_cast<wchar_t>(Cp866ToUnicode(cell.ch));
        int pair = st.pair;
        // The colour pair goes in as an int through the last argument, which ncurses reads in
        // place of the short before it.
        setcchar(&cc, wc, st.attr, 0, &pair);
        mvadd_wch(top + r, left + c, &cc);
      }
  } else if (display.graphics) {
    // 320 x 200 in braille: a cell is 4 x 8 pixels, a dot the 2 x 2 block it covers.
    static constexpr int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    static constexpr int kModeColour[4] = {0, 3, 5, 7};  // the mode's standard palette in DOS colours
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        int bits = 0, colour = 0;
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            for (int py = 0; py < 2; ++py)
              for (int px = 0; px < 2; ++px) {
                // Cell row 2, column 3 with dy = 1, dx = 1, py = 0, px = 1 is pixel x = 12 + 2 + 1
                // = 15, y = 16 + 2 = 18, and sets dot bit 0x10.
                const int x = c * 4 + dx * 2 + px, y = r * 8 + dy * 2 + py;
                // Must be 0 to 3, as it also picks the entry of kModeColour; 0 is an unlit pixel.
                const int v = (*display.graphics)[y * kGraphicsWidth + x];
                if (v) bits |= kDotBit[dy][dx], colour = v;
              }
        wc[0] = bits ? static_cast<wchar_t>(0x2800 + bits) : L' ';
        const Style& st = s_->styles[kModeColour[colour]][0];
        int pair = st.pair;
        setcchar(&cc, wc, st.attr, 0, &pair);
        mvadd_wch(top + r, left + c, &cc);
      }
  }
  if (display.cursorVisible && display.mode == DisplayMode::Text) {
    curs_set(1);
    // Display positions count from 1, curses from 0. The move comes after the drawing, which drags
    // the cursor along.
    move(top + display.cursorRow - 1, left + display.cursorColumn - 1);
  } else {
    curs_set(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// Each pass looks for a stop, then for a key curses already has, and turns to poll when there is
// none. Without wait it returns nullopt instead of blocking; a closed terminal or a stop ends in
// TerminalClosed, with 0 when no signal was the cause.
std::optional<TermKey> CursesTerminal::ReadKey(bool wait) {
  for (;;) {
    if (const int sig = gStopSignal.load()) throw TerminalClosed(sig);
    wint_t wc = 0;
    const int r = get_wch(&wc);
    if (r == KEY_CODE_YES) {
      switch (wc) {
        case KEY_RESIZE:
          // Sizes in between may have cut the terminal's screen although the last size
          // is the one drawn before, so the whole screen is sent again, not what changed.
          clearok(curscr, TRUE);
          if (s_->havePresented) Present(s_->last);
          continue;
        case KEY_UP: return ExtendedKey(scan::kUp);
        case KEY_DOWN: return ExtendedKey(scan::kDown);
        case KEY_LEFT: return ExtendedKey(scan::kLeft);
        case KEY_RIGHT: return ExtendedKey(scan::kRight);
        case KEY_HOME: case KEY_A1: return ExtendedKey(scan::kHome);
        case KEY_END: case KEY_C1: return ExtendedKey(scan::kEnd);
        case KEY_PPAGE: case KEY_A3: return ExtendedKey(scan::kPgUp);
        case KEY_NPAGE: case KEY_C3: return ExtendedKey(scan::kPgDn);
        case KEY_IC: return ExtendedKey(scan::kIns);
        case KEY_DC: return ExtendedKey(scan::kDel);
        case KEY_B2: return ExtendedKey(76);
        case KEY_BACKSPACE: return CharKey(8);
        case KEY_ENTER: return CharKey(13);
        default:
          if (wc >= KEY_F(1) && wc <= KEY_F(12)) return ExtendedKey(scan::F(static_cast<int>(wc - KEY_F0)));
          // F13 to F22 become codes 84 to 93.
          if (wc >= KEY_F(13) && wc <= KEY_F(22)) return ExtendedKey(static_cast<std::uint8_t>(84 + wc - KEY_F(13)));
          return ExtendedKey(0);  // a key the program has no name for
      }
    }
    if (r == OK) {
      // Enter may come as CR or as LF; the program sees 13 for both.
      if (wc == 10 || wc == 13) return CharKey(13);
      // Terminals differ in which of these two the Backspace key sends.
      if (wc == 127 || wc == 8) return CharKey(8);
      if (wc < 32) return CharKey(static_cast<std::uint8_t>(wc));
      if (const auto code = UnicodeToCp866(static_cast<char32_t>(wc)); code && *code >= 32) return CharKey(*code);
      Bell();  // a character that code page 866 lacks is refused
      continue;
    }
    // Nothing waiting. Find out whether the terminal is still there, and block if asked.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
    const int n = poll(fds, gWakePipe[0] >= 0 ? 2 : 1, wait ? -1 : 0);
    // An interrupted poll is no failure: the signal may be a stop or a window resize, and with
    // wait set the next pass picks up either.
    if (n < 0 && errno != EINTR) throw TerminalClosed(0);
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw TerminalClosed(0);
    if (n > 0 && (fds[1].revents & POLLIN)) {
      char buffer[16];
      // Empties the pipe, since a byte left in it would make every later poll return at once.
      while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
      }
    }
    if (!wait && n == 0) return std::nullopt;
    // Only the wake pipe had something, so there is no key; a stop is thrown by the next call.
    if (!wait && n > 0 && !(fds[0].revents & POLLIN)) return std::nullopt;
    if (!wait && n < 0) return std::nullopt;
  }
}

void CursesTerminal::Bell() { beep(); }

void CursesTerminal::Tone(int, int, bool startsRun) {
  // A terminal has no tones: the bell marks the start of a run of them.
  if (startsRun) beep();
}

}  // namespace vand
