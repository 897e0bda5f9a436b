#include "support/pty_session.h"

#include "text/cp866.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>


namespace vand::test {

namespace {

using Clock = std::chrono::steady_clock;

// The default argument takes errno at the call, so a caller that must clean up first saves errno
// and passes it, as Start does when fork fails.
std::runtime_error SystemError(const std::string& what, int error = errno) {
  return std::runtime_error(what + ": " + std::strerror(error));
}

// A byte that does not decode gives one U+FFFD and is stepped over alone, so decoding resumes at
// the very next byte.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (!cp866_detail::DecodeUtf8(text, i, c)) {
      c = 0xFFFD;  // not UTF-8: matches nothing on the screen
      ++i;
    }
    out += c;
  }
  return out;
}


// Searches PATH in the parent because the child calls execve, which does no search. A name with a
// slash is taken as it is; the PATH looked at is the one the child will get, not the test's own.
std::string ResolveProgram(const std::string& program, const std::vector<std::string>& env) {
  if (program.find('/') != std::string::npos) return program;
  std::string path = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& entry : env) {
    if (entry.starts_with("PATH=")) path = entry.substr(5);
  }
  // The bound includes path.size() so that an empty last part is tried too. Empty parts mean the
  // current directory: "/a::/b" tries /a, then ".", then /b.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = end == start ? "." : path.substr(start, end - start);
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return program;  // exec fails and says why
}

// The pointers lead into the given strings, which must stay alive and unchanged until exec; the
// closing null is what execve needs to find the end.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The default and index marks are read before the conversion to RGB, which resets them. The colour
// comes by value, so the caller's copy keeps its marks. A default colour has index -1 but still
// carries the RGB it is shown with.
Color ToColor(const VTermScreen* screen, VTermColor color, bool isBackground) {
  Color out;
  out.isDefault = isBackground ? VTERM_COLOR_IS_DEFAULT_BG(&color) : VTERM_COLOR_IS_DEFAULT_FG(&color);
  if (VTERM_COLOR_IS_INDEXED(&color)) out.index = color.indexed.idx;
  if (out.isDefault) out.index = -1;
  vterm_screen_convert_color_to_rgb(screen, &color);
  out.red = color.rgb.red;
  out.green = color.rgb.green;
  out.blue = color.rgb.blue;
  return out;
}

// Sends errno through the pipe on which Start is waiting. It is copied first because write may
// change it, and _exit leaves without running the exit handlers inherited from the test.
[[noreturn]] void ChildFailed(int errorFd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = write(errorFd, &error, sizeof error);
  _exit(127);
}

// The child between fork and exec: only async-signal-safe calls from here on.
[[noreturn]] void RunChild(const char* slaveName, const char* workingDirectory, const char* program,
                           char* const* argv, char* const* envp, int errorFd, speed_t lineSpeed) {
  auto fail = [errorFd]() { ChildFailed(errorFd); };
  if (setsid() < 0) fail();
  const int slave = open(slaveName, O_RDWR);
  if (slave < 0) fail();
  if (ioctl(slave, TIOCSCTTY, 0) < 0) fail();
  termios modes{};
  if (tcgetattr(slave, &modes) == 0) {
    modes.c_iflag |= IUTF8;  // as a terminal in a UTF-8 locale sets it
    if (lineSpeed != B0) cfsetospeed(&modes, lineSpeed), cfsetispeed(&modes, lineSpeed);
    tcsetattr(slave, TCSANOW, &modes);
  }
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(slave, fd) < 0) fail();
  }
  if (slave > 2) close(slave);
  if (*workingDirectory != '\0' && chdir(workingDirectory) < 0) fail();
  // Ignored signals and the signal mask survive exec: give the program a clean start.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execve(program, argv, envp);
  ChildFailed(errorFd);
}

}  // namespace

// libvterm calls plain functions with a user pointer; Start passes the session as that pointer, so
// the session must stay at its address while vt_ lives.
struct PtySessionCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    return 1;  // the terminal keeps the property only if we accept it
  }
  // Only collects the bytes. FlushAnswers sends them later, and EncodedKey relies on this to catch
  // a key's bytes before they go out.
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<PtySession*>(user)->answers_.append(bytes, length);
  }
};

// A list of changes for EnvironmentWith, not a whole environment. The bare names remove variables:
// LC_ALL and LC_CTYPE would override LANG, and LINES and COLUMNS could override the terminal's
// real size.
std::vector<std::string> DefaultTerminalEnvironment(const std::vector<std::string>& changes) {
  // The data places point nowhere, so that norms installed on this machine or kept by
  // its user never stand in for a file a test has left out of its directory.
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", "LINES", "COLUMNS",
                                  "XDG_DATA_HOME=/nonexistent/vandorisema-test",
                                  "XDG_DATA_DIRS=/nonexistent/vandorisema-test"};
  // Applied in order, so that a later change of a name wins.
  env.insert(env.end(), changes.begin(), changes.end());
  return env;
}

PtySession::PtySession() = default;

PtySession::~PtySession() {
  // After the child has been reaped its id may name another process, so nothing is signalled then.
  if (pid_ > 0 && !reaped_) {
    // The child is unreaped (at worst a zombie), so its id still names its
    // own process group: whatever it started goes with it.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (masterFd_ >= 0) close(masterFd_);
  // The screen belongs to vt_ and is freed with it.
  if (vt_ != nullptr) vterm_free(vt_);
}

void PtySession::Start(const std::vector<std::string>& argv,
                       const std::filesystem::path& workingDirectory, int rows, int cols,
                       const std::vector<std::string>& environment) {
  if (vt_ != nullptr) throw std::logic_error("PtySession already started");
  if (argv.empty()) throw std::invalid_argument("PtySession::Start needs a program");
  if (rows <= 0 || cols <= 0) throw std::invalid_argument("PtySession::Start needs a positive size");

  rows_ = rows;
  cols_ = cols;
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySessionCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &PtySessionCallbacks::SetTermProp;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);

  masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0) throw SystemError("posix_openpt");
  if (grantpt(masterFd_) < 0 || unlockpt(masterFd_) < 0) throw SystemError("grantpt/unlockpt");
  char slaveName[128];
  if (ptsname_r(masterFd_, slaveName, sizeof slaveName) != 0) throw SystemError("ptsname_r");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(masterFd_, TIOCSWINSZ, &size) < 0) throw SystemError("TIOCSWINSZ");
  if (fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK) < 0) {
    throw SystemError("O_NONBLOCK");
  }

  // Everything the child needs is built before fork: after it, no allocation.
  std::vector<std::string> env = EnvironmentWith(environment);
  std::vector<std::string> args = argv;
  const std::string program = ResolveProgram(argv[0], env);
  const std::string directory = workingDirectory.string();
  std::vector<char*> argvPtrs = CStrings(args);
  std::vector<char*> envPtrs = CStrings(env);

  // Closed by a successful exec; carries errno if anything before it failed.
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) < 0) throw SystemError("pipe2");

  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    throw SystemError("fork", error);
  }
  if (pid == 0) {
    RunChild(slaveName, directory.c_str(), program.c_str(), argvPtrs.data(), envPtrs.data(),
             errorPipe[1], lineSpeed_);
  }
  pid_ = pid;
  close(errorPipe[1]);
  int childError = 0;
  ssize_t got;
  while ((got = read(errorPipe[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  close(errorPipe[0]);
  if (got > 0) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    exit_ = ExitStatus{true, 127, 0};
    throw SystemError("cannot start " + argv[0], childError);
  }
}

// Fills a table with the UTF-8 of each byte from 0x80 to 0xFF. Bytes are converted one at a time,
// so this suits single-byte sets only. In KOI8-R, 0xC1 is the Cyrillic "а" and lands at index
// 0x41. Output fed before the call is not shown anew.
void PtySession::ShowBytesAs(const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument("iconv does not know " + charset);
  highBytes_.assign(128, "\xEF\xBF\xBD");  // a byte the set leaves out shows as U+FFFD
  for (int b = 0x80; b < 0x100; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* from = &in;
    char* to = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    // Back to the initial state, so that a byte that failed leaves nothing behind for the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) highBytes_[b - 0x80].assign(out, to);
  }
  iconv_close(cd);
}

// The transcript keeps the program's bytes as they came, before any conversion. Answers are
// flushed at the end because parsing a query is what produces them.
void PtySession::Feed(const char* bytes, std::size_t length) {
  bytesReceived_ += length;
  transcript_.append(bytes, length);
  if (highBytes_.empty()) {
    vterm_input_write(vt_, bytes, length);
  } else {
    // libvterm's own 8-bit mode takes 0x80..0x9F for C1 controls and drops the high bit
    // of the rest, where KOI8-R has its lines and letters: the set becomes UTF-8 first.
    std::string utf8;
    for (std::size_t i = 0; i < length; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x80) utf8 += static_cast<char>(b);
      else utf8 += highBytes_[b - 0x80];
    }
    vterm_input_write(vt_, utf8.data(), utf8.size());
  }
  FlushAnswers();
}

void PtySession::FlushAnswers() {
  while (!answers_.empty() && masterFd_ >= 0) {
    const ssize_t written = write(masterFd_, answers_.data(), answers_.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) answers_.clear();  // nobody left to answer
      return;                                 // else: the next pump tries again
    }
    // A write may take only part; the rest stays in order for the next round.
    answers_.erase(0, static_cast<std::size_t>(written));
  }
}

// The timeout limits only the wait for the first output; then everything available is read. 0 can
// mean silence or the end of output, and callers ask OutputEnded to tell them apart.
std::size_t PtySession::Pump(milliseconds timeout) {
  if (OutputEnded()) return 0;
  FlushAnswers();
  pollfd pfd{masterFd_, POLLIN, 0};
  const int ready = poll(&pfd, 1, static_cast<int>(timeout.count()));
  // A hang-up also makes poll report the descriptor, with nothing to read; the read below then
  // finds the end.
  if (ready <= 0) return 0;
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(masterFd_, buffer, sizeof buffer);
    if (got > 0) {
      Feed(buffer, static_cast<std::size_t>(got));
      total += static_cast<std::size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    // EIO (or 0): every holder of the slave side has closed it.
    outputEnded_ = true;
    break;
  }
  return total;
}

// The condition is tried before the clock and the end of output, so one that already holds
// succeeds even with a zero timeout, and the last output is still judged.
bool PtySession::WaitFor(const std::function<bool(const PtySession&)>& done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done(*this)) return true;
    if (OutputEnded()) return false;  // the screen cannot change any more
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds(0)) return false;
    // Short slices let the condition be tried again even in silence: with 120 ms left and no
    // output, the waits are about 50, 50 and 20 ms.
    Pump(std::min(left, milliseconds(50)));
  }
}

bool PtySession::WaitForText(std::string_view utf8, milliseconds timeout) {
  return WaitFor([utf8](const PtySession& s) { return s.Find(utf8).has_value(); }, timeout);
}

// True once nothing has come for `quiet`, or the output has ended; false when the program keeps
// writing until maxWait is over.
bool PtySession::WaitForQuiet(milliseconds quiet, milliseconds maxWait) {
  const auto deadline = Clock::now() + maxWait;
  auto lastOutput = Clock::now();
  for (;;) {
    if (OutputEnded()) return true;
    const auto now = Clock::now();
    const auto silentFor = std::chrono::duration_cast<milliseconds>(now - lastOutput);
    if (silentFor >= quiet) return true;
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
    // Waits only for what is missing: with quiet 300, 120 ms silent and 1000 left, that is 180 ms.
    // The floor of 1 ms avoids spinning when `left` is rounded down to 0.
    if (Pump(std::max(milliseconds(1), std::min(quiet - silentFor, left))) > 0) {
      lastOutput = Clock::now();
    }
  }
}

// Rows and columns count from 1 here and from 0 in libvterm, so Cell(1, 1) reads its {0, 0}. A
// position off the screen throws.
ScreenCell PtySession::Cell(int row, int col) const {
  if (screen_ == nullptr || row < 1 || row > rows_ || col < 1 || col > cols_) {
    throw std::out_of_range("PtySession::Cell(" + std::to_string(row) + ", " + std::to_string(col) + ")");
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  ScreenCell out;
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) {
    out.ch = 0;  // covered by the wide glyph to its left
  } else if (cell.chars[0] == 0) {
    out.text = " ";
  } else {
    out.ch = cell.chars[0];
    // ch keeps only the base character, text the combining marks too: "e" with U+0301 has ch 'e'
    // and both code points in text.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(out.text, cell.chars[i]);
    }
  }
  out.fg = ToColor(screen_, cell.fg, false);
  out.bg = ToColor(screen_, cell.bg, true);
  out.bold = cell.attrs.bold != 0;
  out.underline = cell.attrs.underline != 0;
  out.blink = cell.attrs.blink != 0;
  out.reverse = cell.attrs.reverse != 0;
  // Reverse video over two colours looks like the two swapped: the cell is told as seen.
  if (out.reverse && !out.fg.isDefault && !out.bg.isDefault) {
    // Blue on white in reverse is thus told as white on blue, reverse off. With a default colour
    // on either side, the flag stays for the caller to see.
    std::swap(out.fg, out.bg);
    out.reverse = false;
  }
  return out;
}

std::string PtySession::RowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) out += Cell(row, col).text;
  return out;
}

std::string PtySession::ScreenText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = RowText(row);
    // On a blank row nothing is found, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    if (row < rows_) out += '\n';
  }
  return out;
}

// Looks row by row from the top and returns the first match; a text that wraps onto the next row
// is not found, and an empty one matches nowhere. Only the base character of a cell is compared.
std::optional<Position> PtySession::Find(std::string_view utf8) const {
  const std::u32string wanted = DecodeUtf8(utf8);
  if (wanted.empty()) return std::nullopt;
  for (int row = 1; row <= rows_; ++row) {
    // One code point a cell, so that a match's index is its column.
    std::u32string line;
    for (int col = 1; col <= cols_; ++col) {
      const char32_t c = Cell(row, col).ch;
      line += c;
    }
    const std::size_t at = line.find(wanted);
    if (at != std::u32string::npos) return Position{row, static_cast<int>(at) + 1};
  }
  return std::nullopt;
}

Position PtySession::CursorPosition() const {
  if (vt_ == nullptr) throw std::logic_error("PtySession not started");
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return Position{pos.row + 1, pos.col + 1};
}

// The colours and attributes the next character would be written with. There is no character,
// hence the empty text, and reverse is told as set, without the swap that Cell makes.
ScreenCell PtySession::Pen() const {
  if (vt_ == nullptr) throw std::logic_error("PtySession not started");
  const VTermState* state = vterm_obtain_state(vt_);
  auto value = [state](VTermAttr attr) {
    VTermValue v{};
    vterm_state_get_penattr(state, attr, &v);
    return v;
  };
  ScreenCell out;
  out.text.clear();
  out.fg = ToColor(screen_, value(VTERM_ATTR_FOREGROUND).color, false);
  out.bg = ToColor(screen_, value(VTERM_ATTR_BACKGROUND).color, true);
  out.bold = value(VTERM_ATTR_BOLD).boolean != 0;
  // A number, unlike its neighbours, because libvterm tells several underline styles apart; 0 is
  // none.
  out.underline = value(VTERM_ATTR_UNDERLINE).number != 0;
  out.blink = value(VTERM_ATTR_BLINK).boolean != 0;
  out.reverse = value(VTERM_ATTR_REVERSE).boolean != 0;
  return out;
}

// A write may take part of the bytes, so false can mean that some have already reached the
// program. The deadline counts only when the terminal takes no more.
bool PtySession::Send(std::string_view bytes, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    if (masterFd_ < 0) return false;
    const ssize_t written = write(masterFd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    if (Clock::now() >= deadline) return false;
    // The program is not reading: take its output meanwhile, in case it is
    // blocked writing to us.
    if (Pump(milliseconds(10)) == 0 && OutputEnded()) return false;
  }
  return true;
}

bool PtySession::SendKey(Key key) { return Send(EncodedKey(key)); }

// Lets libvterm encode the key, so the bytes follow the modes the program has set: Up is ESC [ A
// normally and ESC O A in application cursor mode.
std::string PtySession::EncodedKey(Key key) {
  if (vt_ == nullptr) throw std::logic_error("PtySession not started");
  static constexpr VTermKey kNamed[] = {
      VTERM_KEY_UP,     VTERM_KEY_DOWN,     VTERM_KEY_LEFT,  VTERM_KEY_RIGHT,     VTERM_KEY_HOME,
      VTERM_KEY_END,    VTERM_KEY_INS,      VTERM_KEY_DEL,   VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
      VTERM_KEY_ENTER,  VTERM_KEY_TAB,      VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,
  };
  const int k = static_cast<int>(key);
  const int firstF = static_cast<int>(Key::F1);
  // kNamed is indexed by the key's value, so its order must follow that of Key up to F1. From
  // there the number is counted: F1 gives function key 1.
  const VTermKey vk = k >= firstF ? static_cast<VTermKey>(VTERM_KEY_FUNCTION(k - firstF + 1)) : kNamed[k];
  std::string previous;
  // Answers still waiting are set aside, so that the buffer catches the key's bytes alone, and are
  // put back afterwards.
  previous.swap(answers_);
  vterm_keyboard_key(vt_, vk, VTERM_MOD_NONE);
  std::string encoded;
  encoded.swap(answers_);
  answers_ = std::move(previous);
  FlushAnswers();
  return encoded;
}

void PtySession::Resize(int rows, int cols) {
  if (vt_ == nullptr) throw std::logic_error("PtySession not started");
  if (rows <= 0 || cols <= 0) throw std::invalid_argument("PtySession::Resize needs a positive size");
  // The terminal first, so the program's redraw lands on a screen of the new size.
  vterm_set_size(vt_, rows, cols);
  rows_ = rows;
  cols_ = cols;
  if (masterFd_ >= 0) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // A changed size makes the kernel send SIGWINCH to the terminal's foreground group.
    if (ioctl(masterFd_, TIOCSWINSZ, &size) < 0) throw SystemError("TIOCSWINSZ");
  }
}

// Reaches the program itself, not its group. The exit is checked first because kill also succeeds
// on a zombie.
bool PtySession::Signal(int sig) {
  if (pid_ <= 0 || PollExit()) return false;
  return kill(pid_, sig) == 0;
}

// Closing the master makes the kernel hang up the terminal, as when a user closes the window. The
// -1 makes Send fail from then on and keeps the destructor from closing the number again.
void PtySession::HangUp() {
  if (masterFd_ >= 0) {
    close(masterFd_);
    masterFd_ = -1;
  }
}

// Notices the child's end without reaping it, so that its id keeps naming
// its process group until the destructor has dealt with the group.
bool PtySession::PollExit() {
  if (exit_) return true;
  if (pid_ <= 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) return false;
  // With WNOHANG, waitid also succeeds when the child has not ended, and si_pid is then 0.
  if (info.si_pid != pid_) return false;
  if (info.si_code == CLD_EXITED) {
    exit_ = ExitStatus{true, info.si_status, 0};
  } else {
    // Killed, with or without a core: si_status is then the signal, so SIGKILL gives {false, -1,
    // 9}.
    exit_ = ExitStatus{false, -1, info.si_status};
  }
  return true;
}

// Giving up does not stop the program: it runs on and can be waited for again.
std::optional<ExitStatus> PtySession::WaitExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Keep reading, so a program with much still to say is never stuck on a full terminal.
    if (PollExit()) {
      // Takes what the program wrote just before its end, so that checks of the screen after the
      // exit see its last state.
      Pump();
      return exit_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    if (OutputEnded()) {
      // Pump returns at once when the output has ended, so without this sleep the loop would spin
      // until the exit.
      std::this_thread::sleep_for(milliseconds(5));
    } else {
      Pump(milliseconds(5));
    }
  }
}

// False before Start too. It may record the exit it finds, which later calls then reuse.
bool PtySession::IsRunning() { return pid_ > 0 && !PollExit(); }

}  // namespace vand::test
