#include "ui/console.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace vand {

namespace {
constexpr int kCells = kRows * kColumns;
constexpr double kTickMicroseconds = 1e6 / 18.2;

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

Console::Console(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

void Console::SetTextMode() {
  mode_ = DisplayMode::Text;
  dirty_ = true;
}

void Console::SetGraphicsMode() {
  mode_ = DisplayMode::Graphics;
  rest_ = -1;
  GraphicsBuffer().fill(0);
  dirty_ = true;
}

void Console::DrawLine(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  // Bresenham; points off the 320 x 200 screen are skipped.
  Framebuffer& graphics = GraphicsBuffer();
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x0 >= 0 && x0 < kGraphicsWidth && y0 >= 0 && y0 < kGraphicsHeight)
      graphics[y0 * kGraphicsWidth + x0] = colour & 3;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  dirty_ = true;
}

Framebuffer& Console::GraphicsBuffer() {
  if (!graphics_) graphics_ = std::make_unique<Framebuffer>();  // value-initialised: black
  return *graphics_;
}

const Framebuffer& Console::Graphics() const {
  // Not const: a zero-filled static then lies in .bss and takes no page until read, where
  // a const one would be 64 000 bytes of the program file, paged in with its neighbours.
  static Framebuffer kBlack{};
  return graphics_ ? *graphics_ : kBlack;
}

void Console::SetColour(DosColour foreground, DosColour background) {
  // A number cast from arithmetic stays one of the sixteen.
  fg_ = static_cast<std::uint8_t>(foreground) & 15;
  bg_ = static_cast<std::uint8_t>(background) & 15;
}

void Console::MoveTo(int row, int column) {
  cursor_ = (Clamp(row, 1, kRows) - 1) * kColumns + (Clamp(column, 1, kColumns) - 1);
  if (lineInput_) dirty_ = true;
}

int Console::CursorRow() const { return std::min(cursor_, kCells - 1) / kColumns + 1; }
int Console::CursorColumn() const { return cursor_ >= kCells ? kColumns : cursor_ % kColumns + 1; }

void Console::WriteText(std::string_view cp866) {
  // Text runs on into the next row; past the last cell it is dropped, so the screen
  // never scrolls.
  for (char ch : cp866) {
    if (cursor_ >= kCells) break;
    pages_[0][cursor_] = Cell{static_cast<std::uint8_t>(ch), fg_, bg_};
    ++cursor_;
  }
  rest_ = -1;
  dirty_ = true;
}

void Console::WriteAt(int row, int column, std::string_view cp866) {
  MoveTo(row, column);
  WriteText(cp866);
}

void Console::NewLine() {
  const int row = CursorRow();
  cursor_ = row < kRows ? row * kColumns : kCells;
}

void Console::ClearScreen() {
  pages_[0].fill(Cell{' ', fg_, bg_});
  cursor_ = 0;
  rest_ = -1;
  dirty_ = true;
}

void Console::CopyPage(int from, int to) {
  pages_[Clamp(to, 0, kPageCount - 1)] = pages_[Clamp(from, 0, kPageCount - 1)];
  if (to == 0) dirty_ = true, rest_ = -1;
}

void Console::LoadPage(int page, const TextPage& content) {
  pages_[Clamp(page, 0, kPageCount - 1)] = content;
  if (page == 0) dirty_ = true, rest_ = -1;
}

void Console::SetCellChar(int row, int column, std::uint8_t code) {
  CellRef(Clamp(row, 1, kRows), Clamp(column, 1, kColumns)).ch = code;
  rest_ = -1;
  dirty_ = true;
}

void Console::RestCursorAt(int row, int column) {
  const int place = (Clamp(row, 1, kRows) - 1) * kColumns + (Clamp(column, 1, kColumns) - 1);
  if (place != rest_) rest_ = place, dirty_ = true;
}


const Cell& Console::At(int row, int column, int page) const {
  return pages_[Clamp(page, 0, kPageCount - 1)][(Clamp(row, 1, kRows) - 1) * kColumns + (Clamp(column, 1, kColumns) - 1)];
}

void Console::Present() {
  if (!dirty_) return;
  DisplayState state;
  state.mode = mode_;
  state.text = &pages_[0];
  state.graphics = &Graphics();
  state.cursorVisible = lineInput_;
  state.cursorRests = lineInput_ || rest_ >= 0;
  if (lineInput_ || rest_ < 0) {
    state.cursorRow = CursorRow();
    state.cursorColumn = CursorColumn();
  } else {
    state.cursorRow = rest_ / kColumns + 1;
    state.cursorColumn = rest_ % kColumns + 1;
  }
  terminal_.Present(state);
  dirty_ = false;
}

int Console::StringKeyIndex(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::kF1: return 0;
    case scan::kF2: return 1;
    case scan::kF3: return 2;
    case scan::kF10: return 3;
    default: return -1;
  }
}

const std::string* Console::StringOf(std::uint8_t scanCode) const {
  const int index = StringKeyIndex(scanCode);
  if (index < 0) return nullptr;
  const std::string& s = functionKeys_[index];
  return s.empty() ? nullptr : &s;
}

void Console::AssignFunctionKey(std::uint8_t scanCode, std::string text) {
  const int index = StringKeyIndex(scanCode);
  if (index < 0) throw std::out_of_range("AssignFunctionKey: a key without a string");
  functionKeys_[index] = std::move(text);
}

Key Console::OneKey(TermKey key) const {
  if (!key.extended) return Key::Character(static_cast<char>(key.code));
  // A one-key read takes a function key's first character alone and drops the rest.
  if (const std::string* s = StringOf(key.code)) return Key::Character((*s)[0]);
  return Key::Extended(key.code);
}

TermKey Console::NextTermKey() {
  // Keys that came together (key repeat over a slow line) are all applied before the
  // screen is sent: it then shows only the net change.
  if (!terminal_.KeyWaiting()) Present();
  for (;;) {
    if (auto key = terminal_.ReadKey(true)) return *key;
  }
}

std::optional<Key> Console::TakeKeyWithin(Clock::Duration d) {
  pendingChars_.clear();
  if (!terminal_.KeyWaiting()) Present();
  const Clock::Duration deadline = clock_.Now() + d;
  if (auto key = terminal_.ReadKeyWithin(d)) return OneKey(*key);
  // A terminal that could not wait leaves the time to the clock.
  if (const Clock::Duration now = clock_.Now(); now < deadline) clock_.Sleep(deadline - now);
  return {};
}

Key Console::TakeKey() {
  pendingChars_.clear();
  return OneKey(NextTermKey());
}

std::uint8_t Console::ReadChar() {
  if (!pendingChars_.empty()) {
    const auto c = static_cast<std::uint8_t>(pendingChars_.front());
    pendingChars_.erase(0, 1);
    return c;
  }
  // An extended key comes as code 0, then its scan code at the next read.
  const Key key = OneKey(NextTermKey());
  if (!key.extended) return key.code;
  pendingChars_ = std::string(1, key.AsChar());
  return 0;
}

std::string Console::ReadLine() {
  std::string line;
  lineInput_ = true;
  dirty_ = true;
  const int startColumn = CursorColumn();
  struct EndInput {
    Console& c;
    ~EndInput() { c.lineInput_ = false, c.dirty_ = true; }
  } endInput{*this};

  // Returns true when the character ends the line.
  auto take = [&](std::uint8_t ch) {
    if (ch == kEnterChar) return true;
    if (ch == kBackspaceChar) {
      if (line.empty()) return Beep(), false;
      line.pop_back();
      MoveTo(CursorRow(), CursorColumn() - 1);
      WriteText(" ");
      MoveTo(CursorRow(), CursorColumn() - 1);
      return false;
    }
    if (ch == kEscChar) {  // Esc takes back the whole line
      const int row = CursorRow();
      MoveTo(row, startColumn);
      WriteText(std::string(line.size(), ' '));
      MoveTo(row, startColumn);
      line.clear();
      return false;
    }
    if (ch < 32 && ch != '\t') return Beep(), false;
    // Typing stops at the right edge: the line never wraps or scrolls.
    if (cursor_ >= kCells || CursorColumn() >= kColumns) return Beep(), false;
    line += static_cast<char>(ch);
    WriteText(std::string(1, static_cast<char>(ch)));
    return false;
  };

  for (;;) {
    const TermKey key = NextTermKey();
    if (!key.extended) {
      if (take(key.code)) return line;
    } else if (const std::string* s = StringOf(key.code)) {
      // A function key's string enters the line as typed: its marker is added and its
      // Enter ends the line at once.
      for (char ch : *s)
        if (take(static_cast<std::uint8_t>(ch))) return line;
    } else if (key.code == scan::kLeft) {
      if (take(kBackspaceChar)) return line;
    }
  }
}

void Console::Beep() { terminal_.Bell(); }

void Console::PlayTone(int hertz, int ticks) {
  // Waits while the tone before still sounds, starts this one and returns while it sounds.
  Clock::Duration now = clock_.Now();
  const bool startsRun = now >= toneEnds_;
  if (!startsRun) {
    Present();
    clock_.Sleep(toneEnds_ - now);
    now = toneEnds_;
  }
  toneEnds_ = now + Clock::Duration(static_cast<long long>(ticks * kTickMicroseconds));
  terminal_.Tone(hertz, ticks, startsRun);
}

}  // namespace vand
