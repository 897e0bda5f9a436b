#pragma once

// A real program in a pseudo-terminal, its screen read through libvterm the
// way a terminal would show it. Every wait has a timeout and reading never
// blocks, so a program that misbehaves fails the test instead of hanging it.

#include <termios.h>

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/processes.h"

struct VTerm;
struct VTermScreen;

namespace vand::test {

using std::chrono::milliseconds;

// Bytes an xterm sends in its normal cursor mode. A program in keypad mode
// (ncurses keypad(), which sends smkx) has switched the terminal to
// application cursor mode, where a real xterm sends ESC O A and the like
// instead, and ncurses then reads keys::Up as Esc, '[', 'A'. For the cursor
// keys, Home and End use SendKey, which follows the mode the program has set.
namespace keys {
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[H";
inline constexpr std::string_view End = "\x1b[F";
inline constexpr std::string_view Insert = "\x1b[2~";
inline constexpr std::string_view Delete = "\x1b[3~";
inline constexpr std::string_view PgUp = "\x1b[5~";
inline constexpr std::string_view PgDn = "\x1b[6~";
inline constexpr std::string_view F1 = "\x1bOP";
inline constexpr std::string_view F2 = "\x1bOQ";
inline constexpr std::string_view F3 = "\x1bOR";
inline constexpr std::string_view F4 = "\x1bOS";
inline constexpr std::string_view F5 = "\x1b[15~";
inline constexpr std::string_view F6 = "\x1b[17~";
inline constexpr std::string_view F7 = "\x1b[18~";
inline constexpr std::string_view F8 = "\x1b[19~";
inline constexpr std::string_view F9 = "\x1b[20~";
inline constexpr std::string_view F10 = "\x1b[21~";
inline constexpr std::string_view F11 = "\x1b[23~";
inline constexpr std::string_view F12 = "\x1b[24~";
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view CtrlC = "\x03";
}  // namespace keys

// Keys encoded by the terminal itself, in the modes the program has set.
enum class Key {
  Up, Down, Left, Right, Home, End, Insert, Delete, PageUp, PageDown,
  Enter, Tab, Backspace, Escape,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// 1-based, like the terminal's own addressing.
struct Position {
  int row = 0;
  int col = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Color {
  bool isDefault = false;  // the terminal's default colour: no SGR colour in effect
  int index = -1;          // palette index as the program chose it (0..255); -1 for direct RGB or default
  std::uint8_t red = 0;    // RGB as the terminal shows it (its palette for an index)
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

struct ScreenCell {
  std::string text;  // UTF-8; " " for an erased cell, "" for the right half of a wide glyph
  char32_t ch = U' ';  // first code point; 0 for the right half of a wide glyph
  Color fg;
  Color bg;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

// The environment the child starts with: this process's own, without the
// variables that would override the pty's size or the locale, with the data
// places pointing nowhere, plus these; then the test's own `changes` ("NAME=value"
// overriding, "NAME" removed).
std::vector<std::string> DefaultTerminalEnvironment(const std::vector<std::string>& changes = {});

class PtySession {
 public:
  PtySession();
  ~PtySession();  // kills (SIGKILL) and reaps the child and its process group if still there
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts argv[0] (searched on the child's PATH when it has no '/') in its
  // own session with the pty as controlling terminal and stdin/stdout/stderr.
  // `environment` entries are "NAME=value" (overriding) or "NAME" (removed).
  // Returns once the program has been exec'd; throws std::runtime_error if it
  // could not be.
  void Start(const std::vector<std::string>& argv,
             const std::filesystem::path& workingDirectory = {}, int rows = 25,
             int cols = 80,
             const std::vector<std::string>& environment = DefaultTerminalEnvironment());

  // The terminal takes the program's bytes in a single-byte character set (an iconv
  // name such as "KOI8-R") instead of UTF-8, as one set up for such a locale does: every
  // byte from 0x80 up is a character of that set. Before Start; throws
  // std::invalid_argument for a set iconv does not know.
  void ShowBytesAs(const std::string& charset);
  // The line's speed as the program finds it with tcgetattr (B9600: a modem), before
  // Start; the pty itself carries the bytes as fast as ever.
  void SetLineSpeed(speed_t speed) { lineSpeed_ = speed; }

  // Reads what the program has written (waiting up to `timeout` for the
  // first bytes), feeds it to the terminal and sends back the terminal's
  // answers. Returns the number of bytes read.
  std::size_t Pump(milliseconds timeout = milliseconds(0));

  // Pumps until `done` holds for the screen; false once `timeout` passes or
  // when no more output can come (the terminal hung up).
  bool WaitFor(const std::function<bool(const PtySession&)>& done, milliseconds timeout);
  bool WaitForText(std::string_view utf8, milliseconds timeout);
  // True once the program has written nothing for `quiet`; false if it is
  // still writing when `maxWait` passes.
  bool WaitForQuiet(milliseconds quiet, milliseconds maxWait = milliseconds(5000));

  // Everything received from the program since the start or the last reset.
  std::size_t BytesReceived() const { return bytesReceived_; }
  void ResetBytesReceived() { bytesReceived_ = 0; }
  const std::string& Transcript() const { return transcript_; }
  void ClearTranscript() { transcript_.clear(); }

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  ScreenCell Cell(int row, int col) const;  // 1-based; throws std::out_of_range
  std::string RowText(int row) const;       // the whole row, UTF-8, erased cells as spaces
  std::string ScreenText() const;           // all rows, trailing spaces dropped, '\n'-separated
  std::optional<Position> Find(std::string_view utf8) const;  // first match, within one row

  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  Position CursorPosition() const;
  // The colours and attributes the next character written would get (`text` empty).
  ScreenCell Pen() const;

  // Writes raw bytes to the program, pumping its output meanwhile so neither
  // side can block the other. False if the terminal is gone or `timeout` passes.
  bool Send(std::string_view bytes, milliseconds timeout = milliseconds(2000));
  bool SendKey(Key key);
  // The bytes the terminal sends for `key` in the mode the program has set.
  std::string EncodedKey(Key key);

  // The kernel tells the program with SIGWINCH.
  void Resize(int rows, int cols);

  bool Signal(int sig);  // false if the child is gone
  void HangUp();         // closes the terminal: the child gets SIGHUP and EIO
  std::optional<ExitStatus> WaitExit(milliseconds timeout);
  bool IsRunning();
  pid_t Pid() const { return pid_; }

 private:
  speed_t lineSpeed_ = B0;  // B0: the pty's own
  friend struct PtySessionCallbacks;

  void Feed(const char* bytes, std::size_t length);
  void FlushAnswers();
  bool PollExit();
  bool OutputEnded() const { return masterFd_ < 0 || outputEnded_; }

  std::vector<std::string> highBytes_;  // UTF-8 of the bytes 0x80..0xFF; empty for UTF-8
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 0;
  int cols_ = 0;
  int masterFd_ = -1;
  bool outputEnded_ = false;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
  bool reaped_ = false;
  std::string answers_;  // the terminal's replies not yet written to the program
  std::string transcript_;
  std::size_t bytesReceived_ = 0;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
};

}  // namespace vand::test
