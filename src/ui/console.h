#pragma once
// The console model: the 25 x 80 text screen with its five pages, the current colour
// pair and cursor, the graphics screen, the keyboard with its function-key strings and
// the speaker. Page 0 is drawn into freely and brought to the terminal only when the
// program waits.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/terminal.h"

namespace vand {

inline constexpr int kPageCount = 5;
inline constexpr char kEnterChar = 13;
inline constexpr char kEscChar = 27;
inline constexpr char kBackspaceChar = 8;

// A key as the program sees it: a CP866 character, or the scan code of an extended key.
// A function key that carries a string (F1, F2, F3, F10) gives the string's first
// character, its marker.
struct Key {
  bool extended = false;
  std::uint8_t code = 0;

  static constexpr Key Character(char c) { return {false, static_cast<std::uint8_t>(c)}; }
  static constexpr Key Extended(std::uint8_t scanCode) { return {true, scanCode}; }
  constexpr bool Is(char c) const { return !extended && code == static_cast<std::uint8_t>(c); }
  constexpr char AsChar() const { return static_cast<char>(code); }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// The 16 colours of the text palette by their palette numbers. Any of them may be a
// foreground; a background of 8 to 15 shows as its dark counterpart, so LightRed behind
// the alert box shows red.
enum class DosColour : std::uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

class Console {
 public:
  Console(Terminal& terminal, Clock& clock);

  // Display modes.
  void SetTextMode();
  void SetGraphicsMode();  // clears the graphics screen to black
  void DrawLine(int x0, int y0, int x1, int y1, std::uint8_t colour);
  DisplayMode Mode() const { return mode_; }
  const Framebuffer& Graphics() const;  // all black until something is drawn

  // Text on page 0.
  void SetColour(DosColour foreground, DosColour background);
  DosColour Foreground() const { return static_cast<DosColour>(fg_); }
  DosColour Background() const { return static_cast<DosColour>(bg_); }
  void MoveTo(int row, int column);
  int CursorRow() const;
  int CursorColumn() const;
  void WriteText(std::string_view cp866);
  void WriteAt(int row, int column, std::string_view cp866);  // move to, then write
  void NewLine();                                              // the cursor to the next row, never scrolling
  void ClearScreen();
  void CopyPage(int from, int to);
  void LoadPage(int page, const TextPage& content);  // a page kept aside comes back
  void SetCellChar(int row, int column, std::uint8_t code);
  // The hidden cursor rests at (row, column) after each update until page 0 is drawn on
  // again: a list's selected item, an alert's message. Where nothing has set it, the cursor
  // stays wherever the terminal last wrote; a line read shows it at its insertion point.
  void RestCursorAt(int row, int column);
  const Cell& At(int row, int column, int page = 0) const;
  const TextPage& Page(int page) const { return pages_[page]; }

  // Keyboard. The program's own key wait is WaitKey (ui/keys.h), built on TakeKey.
  std::optional<Key> TakeKeyWithin(Clock::Duration d);  // a key within d, else none once d has passed
  Key TakeKey();                                        // blocks until a key
  std::string ReadLine();   // echoed at the cursor, ended by Enter; the Enter is not returned
  std::uint8_t ReadChar();  // one character at a time, no echo
  // F1, F2, F3 and F10 (by their scan codes) can carry a string of their own, which a
  // line read takes as typed; any other key throws std::out_of_range.
  void AssignFunctionKey(std::uint8_t scanCode, std::string text);

  // Speaker and time.
  void Beep();
  void PlayTone(int hertz, int ticks);
  Clock& GetClock() { return clock_; }
  // The screen is reached over a slow line: an animation sends only its last picture.
  bool SlowLine() const { return terminal_.SlowLine(); }

  // Brings the terminal up to date when something changed; every wait does this first.
  void Present();

 private:
  Cell& CellRef(int row, int column) { return pages_[0][(row - 1) * kColumns + (column - 1)]; }
  static int StringKeyIndex(std::uint8_t scanCode);  // -1 for a key without a string
  const std::string* StringOf(std::uint8_t scanCode) const;
  Key OneKey(TermKey key) const;
  TermKey NextTermKey();
  Framebuffer& GraphicsBuffer();

  Terminal& terminal_;
  Clock& clock_;
  std::array<TextPage, kPageCount> pages_{};
  // Only the closing drawing uses the graphics screen, so its 64 000 bytes are taken on
  // first use instead of staying resident for the whole run.
  std::unique_ptr<Framebuffer> graphics_;
  DisplayMode mode_ = DisplayMode::Text;
  std::uint8_t fg_ = 7, bg_ = 0;
  int cursor_ = 0;  // cell index 0..1999; 2000 when the last cell has been written
  int rest_ = -1;   // cell index where the hidden cursor rests; -1 where nothing set it
  bool lineInput_ = false;
  bool dirty_ = true;
  std::array<std::string, 4> functionKeys_{};
  std::string pendingChars_;  // the scan code of an extended key read one character at a time
  Clock::Duration toneEnds_{0};
};

}  // namespace vand
