#pragma once
// Taking the terminal and giving it back: the locale, the terminal type and its
// capabilities, the tty modes (no echo, no line editing, no flow control), the alternate
// screen and keypad mode, and the keys the terminal type sends.

#include <termios.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal.h"
#include "platform/tty/key_decoding.h"
#include "platform/tty/screen_writer.h"

namespace vand {

// The terminal cannot be used (no terminal, an unknown TERM, one that cannot place the
// cursor, no UTF-8 or Cyrillic locale).
struct TerminalUnavailable : ScreenUnavailable {
  using ScreenUnavailable::ScreenUnavailable;
};

class TerminalSetup {
 public:
  TerminalSetup();  // throws TerminalUnavailable
  ~TerminalSetup();
  TerminalSetup(const TerminalSetup&) = delete;
  TerminalSetup& operator=(const TerminalSetup&) = delete;

  // Gives the terminal back (normal screen, cursor, modes as found); safe to call twice.
  void Restore();
  // Bytes that the way out sends before its own (the tab stops put back).
  void LeaveWith(std::string bytes) { leaveFirst_ = std::move(bytes); }

  const TermCaps& Caps() const { return caps_; }
  const std::vector<KeySequence>& Keys() const { return keys_; }
  // The terminal's rows and columns now.
  void Size(int& termRows, int& termColumns) const;
  // False on the Linux console, whose fonts hold no braille.
  bool ShowsBraille() const { return showsBraille_; }

 private:
  // The three steps of taking the terminal: the character set, the terminal type's
  // entry, the tty's modes.
  static std::shared_ptr<const GlyphEncoding> Locale();
  void Terminfo(std::shared_ptr<const GlyphEncoding> glyphs);
  void Tty();

  TermCaps caps_;
  std::vector<KeySequence> keys_;
  termios saved_{}, program_{};
  bool haveModes_ = false;
  int ttyFd_ = -1;  // non-blocking, for the way out
  int fallbackRows_ = 0, fallbackColumns_ = 0;  // where the terminal cannot tell its size
  std::string leave_, enter_, leaveFirst_;
  bool showsBraille_ = true;
  bool restored_ = false;
};

}  // namespace vand
