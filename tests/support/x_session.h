#pragma once

// The real program in its window on a private X display (Xvfb), driven with xdotool and
// looked at through screenshots (ImageMagick's import), cell by cell in the window's
// font and palette. Every wait has a timeout; the display and the program are stopped by
// their process ids whatever happens.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/processes.h"

namespace vand::test {

using std::chrono::milliseconds;

// A private X server on a display number it chooses itself (-displayfd).
class XvfbServer {
 public:
  // Starts it with one screen of that size; Display() is empty when it could not start.
  explicit XvfbServer(int width = kWidth, int height = kHeight);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& Display() const { return display_; }  // ":N"
  void Kill();  // the display goes away

  // The screen of the screenshots (TakeScreenshot).
  static constexpr int kWidth = 800, kHeight = 600;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs a tool (xdotool, import) on the display, without a shell; its standard output.
ProgramRun RunTool(const std::vector<std::string>& argv, const std::string& display,
                   milliseconds timeout = milliseconds(10000));

// One shot of the whole screen, 8-bit RGB.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t Pixel(int x, int y) const;  // 0xRRGGBB, 0xFF000000 outside
};
std::optional<Screenshot> TakeScreenshot(const std::string& display);

// A cell of the window as it shows: the code whose glyph it is (the lowest code with that
// glyph, so Latin and Cyrillic look-alikes read the same) and its colours (-1 when a
// cell of one colour leaves the foreground open; ch is -1 for a cell that is no glyph).
struct ShownCell {
  int ch = -1, fg = -1, bg = -1;
};

// The program in its window: started with `--window` in dir on the display.
class WindowProgram {
 public:
  WindowProgram(const std::filesystem::path& dir, const std::string& display,
                std::vector<std::string> extraArgs = {});
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // Waits for the window to be mapped; false when it does not come.
  bool WaitForWindow(milliseconds timeout);
  const std::string& WindowId() const { return windowId_; }
  pid_t Pid() const { return pid_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Keys through the X server as a keyboard types them (xdotool key / type).
  void Key(const std::string& keysym);
  void Type(const std::string& utf8);

  // A fresh screenshot; the window's cells from the last one.
  bool Shoot();
  ShownCell Cell(int row, int column) const;
  std::uint32_t WindowPixel(int x, int y) const { return shot_.Pixel(left_ + x, top_ + y); }
  // True when the text (UTF-8, as in the source) shows from (row, column) of the last shot.
  bool ShowsAt(int row, int column, std::string_view utf8) const;
  std::optional<std::pair<int, int>> Find(std::string_view utf8) const;
  std::string ScreenText() const;  // for failure messages
  // Shoots until the text shows somewhere on the screen.
  bool WaitForText(std::string_view utf8, milliseconds timeout);
  bool WaitFor(const std::function<bool(const WindowProgram&)>& done, milliseconds timeout);

  // A polite close request, as the window's close button sends it (WM_DELETE_WINDOW).
  void RequestClose();
  void Signal(int sig);
  std::optional<ExitStatus> WaitExit(milliseconds timeout);
  std::string Stderr() const;

 private:
  std::filesystem::path dir_;
  std::string display_;
  pid_t pid_ = -1;
  std::string windowId_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Screenshot shot_;
};

}  // namespace vand::test
