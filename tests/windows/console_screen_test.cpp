// The console's screen while the program runs and after it: the program draws in a screen
// buffer of its own, and the screen the console showed before, with its text, colours,
// cursor and size, is shown again untouched when the program ends.

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/windows/console_terminal.h"
#include "text/cp866.h"

namespace vand::test {
namespace {

bool operator==(COORD a, COORD b) { return a.X == b.X && a.Y == b.Y; }

struct Screen {
  std::wstring text;
  std::vector<WORD> attributes;
  COORD size{}, cursor{};
  bool operator==(const Screen&) const = default;
};

void PrintTo(const Screen& s, std::ostream* out) {
  const std::wstring first = s.text.substr(0, s.size.X > 0 ? s.size.X : 0);
  std::string line(first.size() * 3, '\0');
  line.resize(WideCharToMultiByte(CP_UTF8, 0, first.data(), static_cast<int>(first.size()), line.data(),
                                  static_cast<int>(line.size()), nullptr, nullptr));
  *out << s.size.X << " x " << s.size.Y << ", cursor " << s.cursor.X << "," << s.cursor.Y << ", first row \"" << line
       << "\"";
}

Screen Read(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_TRUE(GetConsoleScreenBufferInfo(buffer, &info));
  Screen s;
  s.size = info.dwSize;
  s.cursor = info.dwCursorPosition;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  s.text.resize(cells);
  s.attributes.resize(cells);
  DWORD done = 0;
  ReadConsoleOutputCharacterW(buffer, s.text.data(), cells, COORD{0, 0}, &done);
  ReadConsoleOutputAttribute(buffer, s.attributes.data(), cells, COORD{0, 0}, &done);
  return s;
}

// What the console shows: CONOUT$ is always its active screen.
Screen Shown() {
  HANDLE active = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(active, INVALID_HANDLE_VALUE);
  Screen s = Read(active);
  CloseHandle(active);
  return s;
}

// A console of the test's own, standing where the program's standard handles point, with
// a screen that holds the earlier work of a cmd window: lines of text, one of them in colour,
// and the cursor below them.
struct ConsoleScreen : ::testing::Test {
  void SetUp() override {
    if (GetConsoleWindow() == nullptr && !AllocConsole()) GTEST_SKIP() << "wine gives the tests no console here";
    oldOut = GetStdHandle(STD_OUTPUT_HANDLE);
    oldIn = GetStdHandle(STD_INPUT_HANDLE);
    in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
    before = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    ASSERT_NE(before, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetConsoleScreenBufferSize(before, COORD{100, 300}));
    ASSERT_TRUE(SetConsoleActiveScreenBuffer(before));
    SetStdHandle(STD_OUTPUT_HANDLE, before);
    SetStdHandle(STD_INPUT_HANDLE, in);
    DWORD done = 0;
    for (SHORT row = 0; row < 40; ++row) {
      const std::wstring line = L"C:\\Users\\врач> dir строка " + std::to_wstring(row);
      WriteConsoleOutputCharacterW(before, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &done);
    }
    FillConsoleOutputAttribute(before, 0x1E, 20, COORD{0, 7}, &done);
    SetConsoleCursorPosition(before, COORD{0, 40});
  }
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    SetStdHandle(STD_INPUT_HANDLE, oldIn);
    if (before != INVALID_HANDLE_VALUE) CloseHandle(before);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  }

  HANDLE oldOut = nullptr, oldIn = nullptr;
  HANDLE in = INVALID_HANDLE_VALUE, before = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleScreen, TheProgramDrawsOnAScreenOfItsOwnAndTheOldOneComesBackUntouched) {
  const Screen earlier = Read(before);
  TextPage page{};
  for (Cell& cell : page) cell = {' ', 7, 0};
  const std::string_view title = "Версия 2.0"_cp;
  for (std::size_t i = 0; i < title.size(); ++i) page[i] = {static_cast<std::uint8_t>(title[i]), 14, 1};
  DisplayState display;
  display.text = &page;
  {
    ConsoleTerminal terminal;
    terminal.Present(display);
    terminal.Bell();
    const Screen running = Shown();
    EXPECT_EQ(running.size.X, kColumns);
    EXPECT_EQ(running.size.Y, kRows);
    EXPECT_EQ(running.text.substr(0, 10), L"Версия 2.0");
    EXPECT_EQ(running.attributes[0], 0x1E);
    EXPECT_EQ(Read(before), earlier);
  }
  EXPECT_EQ(Read(before), earlier);
  EXPECT_EQ(Shown(), earlier);
}

}  // namespace
}  // namespace vand::test
