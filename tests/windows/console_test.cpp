// The console backend's own seams: keys of ReadConsoleInputW as TermKeys, the screen as
// console cells and the rectangle that changed, console events as stops, the data places.

#include <gtest/gtest.h>

#include "text/cp866.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/console_control.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/spooler_printer.h"
#include "platform/windows/windows_places.h"

namespace vand::test {
namespace {

KEY_EVENT_RECORD Key(WORD vk, wchar_t ch = 0, DWORD state = 0, BOOL down = TRUE) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = down;
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = vk;
  k.uChar.UnicodeChar = ch;
  k.dwControlKeyState = state;
  return k;
}

TEST(ConsoleKeys, ExtendedKeysCarryTheDosScanCodesAndLettersTheirCp866Codes) {
  struct Case {
    KEY_EVENT_RECORD key;
    std::optional<TermKey> expected;
  } cases[] = {
      {Key(VK_DOWN), ExtendedKey(80)},
      {Key(VK_F1), ExtendedKey(59)},
      {Key(VK_F10), ExtendedKey(68)},
      {Key(VK_F12), ExtendedKey(134)},
      {Key(VK_NEXT), ExtendedKey(81)},
      {Key('1', L'1', LEFT_ALT_PRESSED), ExtendedKey(scan::kF1)},
      {Key('0', L'0', RIGHT_ALT_PRESSED), ExtendedKey(scan::kF10)},
      // AltGr (Ctrl+Alt) types its character.
      {Key('2', L'@', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED), CharKey('@')},
      {Key(VK_RETURN, L'\r'), CharKey(13)},
      {Key(VK_ESCAPE, 27), CharKey(27)},
      {Key('A', L'ж'), CharKey(static_cast<std::uint8_t>(*UnicodeToCp866(U'ж')))},
      {Key('7', L'7'), CharKey('7')},
      {Key(VK_DOWN, 0, 0, FALSE), std::nullopt},  // a release
      {Key(VK_SHIFT), std::nullopt},
      {Key('E', L'€'), std::nullopt},  // not in CP866
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::KeyOfEvent(c.key), c.expected) << "virtual key " << c.key.wVirtualKeyCode;
}

TEST(ConsoleCells, GlyphsAndDosColoursAndOnlyTheChangedRectangle) {
  TextPage page{};
  page[0] = {0xDB, 14, 1};                    // full block, yellow on blue
  page[kColumns * 24 + 79] = {0x18, 15, 12};  // the up arrow; a bright background shows dark
  DisplayState d;
  d.text = &page;
  const win::ConsoleCells cells = win::CellsOf(d);
  EXPECT_EQ(cells[0].Char.UnicodeChar, L'\u2588');
  EXPECT_EQ(cells[0].Attributes, 14 | (1 << 4));
  EXPECT_EQ(cells[kRows * kColumns - 1].Char.UnicodeChar, L'\u2191');
  EXPECT_EQ(cells[kRows * kColumns - 1].Attributes, 15 | (4 << 4));

  EXPECT_FALSE(win::ChangedRectangle(cells, cells).has_value());
  TextPage next = page;
  next[kColumns * 3 + 10].ch = 'x';
  next[kColumns * 5 + 2].fg = 4;
  d.text = &next;
  const std::optional<SMALL_RECT> r = win::ChangedRectangle(cells, win::CellsOf(d));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Top, 3);
  EXPECT_EQ(r->Bottom, 5);
  EXPECT_EQ(r->Left, 2);
  EXPECT_EQ(r->Right, 10);
}

TEST(ConsoleCells, GraphicsScreenInBrailleCells) {
  Framebuffer pixels{};
  pixels[0] = 3;  // the top left pixel
  DisplayState d;
  d.mode = DisplayMode::Graphics;
  d.graphics = &pixels;
  const win::ConsoleCells cells = win::CellsOf(d);
  EXPECT_GE(cells[0].Char.UnicodeChar, 0x2801);
  EXPECT_LE(cells[0].Char.UnicodeChar, 0x28FF);
  EXPECT_EQ(cells[1].Char.UnicodeChar, L' ');
}

// Half blocks where the console's font has no braille: each cell's upper and lower four
// pixel rows, lit in the mode colour of their last lit pixel (1 cyan 3, 2 magenta 5, 3 grey 7).
TEST(ConsoleCells, GraphicsScreenInHalfBlocks) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> lit;  // (pixel row in the cell, value)
    wchar_t glyph;
    WORD attributes;
  } const cases[] = {
      {"nothing lit", {}, L' ', 0x00},
      {"one pixel of the upper half", {{0, 1}}, L'\u2580', 0x03},
      {"the last row of the upper half", {{3, 2}}, L'\u2580', 0x05},
      {"the first row of the lower half", {{4, 3}}, L'\u2584', 0x07},
      {"both halves in one colour", {{1, 2}, {7, 2}}, L'\u2588', 0x05},
      {"two colours: upper as letter, lower as background", {{0, 3}, {6, 1}}, L'\u2580', 0x37},
      {"the last lit pixel gives the colour", {{0, 1}, {2, 3}}, L'\u2580', 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Framebuffer pixels{};
    // The cell of row 2, column 5, at its second pixel column.
    for (const auto& [y, v] : c.lit) pixels[(2 * 8 + y) * kGraphicsWidth + 5 * 4 + 1] = static_cast<std::uint8_t>(v);
    DisplayState d;
    d.mode = DisplayMode::Graphics;
    d.graphics = &pixels;
    const win::ConsoleCells cells = win::CellsOf(d, win::GraphicsGlyphs::HalfBlocks);
    EXPECT_EQ(cells[2 * kColumns + 5].Char.UnicodeChar, c.glyph);
    EXPECT_EQ(cells[2 * kColumns + 5].Attributes, c.attributes);
    // The neighbours stay dark.
    EXPECT_EQ(cells[2 * kColumns + 4].Char.UnicodeChar, L' ');
    EXPECT_EQ(cells[1 * kColumns + 5].Char.UnicodeChar, L' ');
  }
}

TEST(ConsoleCells, BrailleOnlyFromAFontThatIsThereAndHoldsIt) {
  EXPECT_FALSE(win::FaceHasBraille(L"No Such Console Font"));
  // Wine's own sans-serif face has no braille cells.
  EXPECT_FALSE(win::FaceHasBraille(L"Tahoma"));
  // The build machine's DejaVu, where wine sees it through the system's fonts, has them.
  if (!win::FaceHasBraille(L"DejaVu Sans Mono")) GTEST_SKIP() << "wine does not see DejaVu Sans Mono here";
}

TEST(ConsoleTerminal, TooSmallNoticeIsTheTerminals) {
  const std::vector<std::wstring> lines = win::EnlargeNoticeLines();
  ASSERT_EQ(lines.size(), std::size(kEnlargeNotice));
  EXPECT_EQ(lines.front(), L"Увеличьте окно терминала");
  EXPECT_EQ(lines.back(), L"to 80 x 25 characters.");
}

TEST(ConsoleControl, EveryWayOfClosingIsAStop) {
  EXPECT_EQ(win::StopSignalOf(CTRL_C_EVENT), 2);
  EXPECT_EQ(win::StopSignalOf(CTRL_BREAK_EVENT), 2);
  EXPECT_EQ(win::StopSignalOf(CTRL_CLOSE_EVENT), 1);
  EXPECT_EQ(win::StopSignalOf(CTRL_LOGOFF_EVENT), 15);
  EXPECT_EQ(win::StopSignalOf(CTRL_SHUTDOWN_EVENT), 15);
}

TEST(WindowsPlaces, AppDataThenProgramDataThenTheProgramsFolder) {
  EXPECT_EQ(win::WindowsDataDirectories({"C:\\Users\\d\\AppData\\Roaming", "C:\\ProgramData",
                                         "C:\\Program Files\\Vandorisema\\vandorisema.exe"}),
            (std::vector<std::string>{"C:\\Users\\d\\AppData\\Roaming\\Vandorisema", "C:\\ProgramData\\Vandorisema",
                                      "C:\\Program Files\\Vandorisema"}));
  // Relative and missing places are left out; one named twice is tried once.
  EXPECT_EQ(win::WindowsDataDirectories({"relative", std::nullopt, "d:\\apps\\x.exe"}),
            (std::vector<std::string>{"d:\\apps"}));
  EXPECT_EQ(win::WindowsDataDirectories({"C:\\P", "c:\\p", std::nullopt}), (std::vector<std::string>{"C:\\P\\Vandorisema"}));
}

TEST(SpoolerPrinter, SheetLinesAsUnicodeWithoutTheirEnds) {
  EXPECT_EQ(SheetLine(std::string("╔═ Калий\r\n"_cp)), L"╔═ Калий");
}

}  // namespace
}  // namespace vand::test
