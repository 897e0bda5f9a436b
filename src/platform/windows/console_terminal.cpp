#include "platform/windows/console_terminal.h"

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/shared/stop_signal.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/console_control.h"
#include "platform/windows/console_keys.h"

namespace vand {

namespace {

constexpr int kTickMs = 55;

// The closing drawing in braille where the console's font has it. A console that tells
// no font of its own is drawn by a terminal on its other side, with that terminal's fonts,
// which today's terminals give braille.
win::GraphicsGlyphs GraphicsGlyphsOf(HANDLE out) {
  CONSOLE_FONT_INFOEX font{};
  font.cbSize = sizeof font;
  if (!GetCurrentConsoleFontEx(out, FALSE, &font) || font.FaceName[0] == L'\0') return win::GraphicsGlyphs::Braille;
  return win::FaceHasBraille(font.FaceName) ? win::GraphicsGlyphs::Braille : win::GraphicsGlyphs::HalfBlocks;
}


}  // namespace

struct ConsoleTerminal::State {
  // `out` is the program's own screen buffer; `original` the one it was started in,
  // which is never written to and is made the console's screen again at the end.
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE, original = INVALID_HANDLE_VALUE, wake = nullptr;
  DWORD oldInMode = 0;
  UINT oldInCp = 0, oldOutCp = 0;
  CONSOLE_SCREEN_BUFFER_INFO oldInfo{};
  bool restored = false;
  win::ConsoleCells shown{};
  bool shownValid = false;
  bool noticeShown = false;
  win::ConsoleCells wanted{};
  win::GraphicsGlyphs glyphs = win::GraphicsGlyphs::Braille;
  DisplayState display;
  int originRow = 0, originColumn = 0;
  std::thread tone;
};

ConsoleTerminal::ConsoleTerminal() : s_(std::make_unique<State>()) {
  State& s = *s_;
  s.in = GetStdHandle(STD_INPUT_HANDLE);
  s.original = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD outMode = 0;
  if (!GetConsoleMode(s.original, &outMode) || !GetConsoleScreenBufferInfo(s.original, &s.oldInfo))
    throw ConsoleUnavailable(
        "the output is not a console (redirected to a file or a pipe); start the program in a console window");
  if (!GetConsoleMode(s.in, &s.oldInMode))
    throw ConsoleUnavailable("the input is not a console; start the program in a console window");
  // A screen buffer of the program's own, as the alternate screen of a terminal: what the
  // console showed before, and its scrollback, come back untouched at the end.
  s.out = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (s.out == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(s.out)) {
    if (s.out != INVALID_HANDLE_VALUE) CloseHandle(s.out);
    throw ConsoleUnavailable("the console gives the program no screen of its own");
  }
  s.glyphs = GraphicsGlyphsOf(s.out);
  s.oldInCp = GetConsoleCP();
  s.oldOutCp = GetConsoleOutputCP();
  s.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  win::InstallStopHandler(s.wake);
  // Keys and size changes as events; Ctrl+C reaches the stop handler.
  SetConsoleMode(s.in, ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS);
  // The window and buffer of the program's screen: the window first shrinks, then the
  // buffer takes the size, then the window grows to it. A console that refuses keeps its size.
  SMALL_RECT tiny{0, 0, 0, 0};
  SetConsoleWindowInfo(s.out, TRUE, &tiny);
  SetConsoleScreenBufferSize(s.out, COORD{kColumns, kRows});
  SMALL_RECT full{0, 0, kColumns - 1, kRows - 1};
  SetConsoleWindowInfo(s.out, TRUE, &full);
  FlushConsoleInputBuffer(s.in);
}

ConsoleTerminal::~ConsoleTerminal() { Restore(); }

void ConsoleTerminal::Restore() {
  State& s = *s_;
  if (s.restored) return;
  s.restored = true;
  if (s.tone.joinable()) s.tone.join();
  SetConsoleMode(s.in, s.oldInMode);
  // The old screen again, with its own size, window and cursor, which were never touched;
  // the window is set back too, since the program's screen may have resized it.
  SetConsoleActiveScreenBuffer(s.original);
  SetConsoleWindowInfo(s.original, TRUE, &s.oldInfo.srWindow);
  CloseHandle(s.out);
  s.out = s.original;
  if (s.oldInCp != 0) SetConsoleCP(s.oldInCp);
  if (s.oldOutCp != 0) SetConsoleOutputCP(s.oldOutCp);
  win::RemoveStopHandler();
  win::StopHandled();
  if (s.wake != nullptr) CloseHandle(s.wake);
  s.wake = nullptr;
}

void ConsoleTerminal::Draw(bool everything) {
  State& s = *s_;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(s.out, &info)) return;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  CONSOLE_CURSOR_INFO cursor{25, FALSE};
  if (rows < kRows || columns < kColumns) {
    // Too small: the notice, and the screen again once it fits. Nothing is drawn clipped.
    if (!s.noticeShown || everything) {
      DWORD done = 0;
      const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
      FillConsoleOutputCharacterW(s.out, L' ', cells, COORD{0, 0}, &done);
      FillConsoleOutputAttribute(s.out, 7, cells, COORD{0, 0}, &done);
      static const std::vector<std::wstring> notice = win::EnlargeNoticeLines();
      for (std::size_t i = 0; i < notice.size(); ++i)
        WriteConsoleOutputCharacterW(s.out, notice[i].data(), static_cast<DWORD>(notice[i].size()),
                                     COORD{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + i)}, &done);
      s.noticeShown = true;
      s.shownValid = false;
    }
    SetConsoleCursorInfo(s.out, &cursor);
    return;
  }
  const int originRow = info.srWindow.Top + (rows - kRows) / 2;
  const int originColumn = info.srWindow.Left + (columns - kColumns) / 2;
  if (s.noticeShown || originRow != s.originRow || originColumn != s.originColumn) {
    everything = true;
    DWORD done = 0;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    FillConsoleOutputCharacterW(s.out, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(s.out, 7, cells, COORD{0, 0}, &done);
  }
  s.noticeShown = false;
  s.originRow = originRow, s.originColumn = originColumn;
  std::optional<SMALL_RECT> changed;
  if (everything || !s.shownValid)
    changed = SMALL_RECT{0, 0, kColumns - 1, kRows - 1};
  else
    changed = win::ChangedRectangle(s.shown, s.wanted);
  if (changed) {
    // One write of the changed rectangle.
    SMALL_RECT region{static_cast<SHORT>(originColumn + changed->Left), static_cast<SHORT>(originRow + changed->Top),
                      static_cast<SHORT>(originColumn + changed->Right),
                      static_cast<SHORT>(originRow + changed->Bottom)};
    WriteConsoleOutputW(s.out, s.wanted.data(), COORD{kColumns, kRows}, COORD{changed->Left, changed->Top}, &region);
    s.shown = s.wanted;
    s.shownValid = true;
  }
  const bool visible = s.display.mode == DisplayMode::Text && s.display.cursorVisible;
  // A hidden cursor that rests is placed as well: a screen reader follows it.
  if (visible || (s.display.mode == DisplayMode::Text && s.display.cursorRests))
    SetConsoleCursorPosition(s.out, COORD{static_cast<SHORT>(originColumn + s.display.cursorColumn - 1),
                                          static_cast<SHORT>(originRow + s.display.cursorRow - 1)});
  cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(s.out, &cursor);
}

void ConsoleTerminal::Present(const DisplayState& display) {
  s_->display = display;
  s_->wanted = win::CellsOf(display, s_->glyphs);
  Draw(false);
}

std::optional<TermKey> ConsoleTerminal::NextKey(unsigned long timeoutMs) {
  State& s = *s_;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (const int sig = PendingStopSignal()) throw StopRequested(sig);
    DWORD waitMs = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG passed = GetTickCount64() - start;
      if (passed >= timeoutMs && timeoutMs != 0) return std::nullopt;
      waitMs = static_cast<DWORD>(timeoutMs - (passed < timeoutMs ? passed : timeoutMs));
    }
    const HANDLE handles[] = {s.wake, s.in};
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, waitMs);
    if (r == WAIT_OBJECT_0) continue;  // a stop: acted on above
    if (r == WAIT_TIMEOUT) return std::nullopt;
    if (r != WAIT_OBJECT_0 + 1) throw StopRequested(0);
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(s.in, &record, 1, &got)) throw StopRequested(0);
    if (got == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      Draw(true);
      continue;
    }
    if (record.EventType != KEY_EVENT) continue;
    if (std::optional<TermKey> key = win::KeyOfEvent(record.Event.KeyEvent)) return key;
    if (timeoutMs == 0) {
      DWORD pending = 0;
      if (!GetNumberOfConsoleInputEvents(s.in, &pending) || pending == 0) return std::nullopt;
    }
  }
}

std::optional<TermKey> ConsoleTerminal::ReadKey(bool wait) { return NextKey(wait ? INFINITE : 0); }

std::optional<TermKey> ConsoleTerminal::ReadKeyWithin(std::chrono::microseconds timeout) {
  const long long ms = (timeout.count() + 999) / 1000;
  return NextKey(ms <= 0 ? 0 : static_cast<unsigned long>(ms >= INFINITE ? INFINITE - 1 : ms));
}

// The console's own bell, which conhost and the terminals around a console ring.
void ConsoleTerminal::Bell() {
  State& s = *s_;
  if (s.restored) return;
  DWORD written = 0;
  WriteConsoleW(s.out, L"\a", 1, &written, nullptr);
}

void ConsoleTerminal::Tone(int hertz, int ticks, bool) {
  // The speaker sounds while the program goes on; the console waits for the tone before.
  State& s = *s_;
  if (s.tone.joinable()) s.tone.join();
  if (hertz < 37 || hertz > 32767 || ticks <= 0) return;
  s.tone = std::thread([hertz, ticks] { Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(ticks * kTickMs)); });
}

}  // namespace vand
