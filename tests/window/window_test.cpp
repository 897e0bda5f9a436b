// The window on SDL's offscreen video driver (no display needed): what a screen of known
// cells looks like in pixels, the graphics screen, the scaling, and the tones through the
// disk audio driver.

#include "platform/sdl/sdl_window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "text/cp866.h"
#include "text/vga_palette.h"
#include "platform/picture/window_font.h"
#include "platform/picture/window_picture.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "ui/program_state.h"
#include "ui/screen_kit.h"
#include "ui/selection_list.h"

namespace vand {
namespace {

using namespace std::chrono_literals;
using namespace vand::literals;

struct WindowTest : ::testing::Test {
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  SdlWindow window;
  test::VirtualClock clock;
  ProgramState m{window, clock};

  // Every pixel of a cell against its glyph and colours, the picture scaled and placed.
  void ExpectCell(int row, int column, std::uint8_t ch, int fg, int bg, Placement place = {}) {
    const Glyph& glyph = kWindowFont[ch];
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t want = kVgaPalette[(glyph[y] & (0x80 >> x)) ? fg : bg];
        const int wx = place.left + ((column - 1) * 8 + x) * place.scale;
        const int wy = place.top + ((row - 1) * 16 + y) * place.scale;
        for (int dy = 0; dy < place.scale; ++dy)
          for (int dx = 0; dx < place.scale; ++dx)
            if (SdlWindowProbe::PixelAt(window, wx + dx, wy + dy) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "cell (" << row << ", " << column << ") code " << int(ch);
  }
};

TEST_F(WindowTest, OpensAtTheSizeOfThePicture) {
  int w = 0, h = 0;
  SdlWindowProbe::Size(window, w, h);
  EXPECT_EQ(w % kPictureWidth, 0);
  EXPECT_EQ(h % kPictureHeight, 0);
  EXPECT_EQ(w / kPictureWidth, h / kPictureHeight);
}

// The saver and the closing drawing sleep in the window until their next step is due;
// a wait that returned at once would make them spin.
TEST_F(WindowTest, AWaitForAKeySleepsUntilItIsDue) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(window.ReadKeyWithin(std::chrono::milliseconds(60)), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
  EXPECT_EQ(window.ReadKey(false), std::nullopt);
}

TEST_F(WindowTest, CellsShowTheirGlyphsInTheVgaPalette) {
  SdlWindowProbe::Resize(window, 640, 400);
  DrawMainScreen(m);
  DrawShadowFrame(m, {6, 10, 44, 3}, DosColour::Yellow, DosColour::Blue, DosColour::Red);
  m.console.SetColour(DosColour::LightGrey, DosColour::Blue);  // the highlight bar of a list
  m.console.WriteAt(12, 30, "Калий"_cp);
  m.console.SetColour(DosColour::Yellow, DosColour::LightRed);  // the alert box: a bright background shows dark
  m.console.WriteAt(20, 5, "Ж"_cp);
  m.console.Present();

  ExpectCell(1, 16, "╔"_cp[0], 0, 5);     // the heading's frame
  ExpectCell(1, 17, "═"_cp[0], 0, 5);
  ExpectCell(2, 22, "П"_cp[0], 15, 5);    // the heading's title, Cyrillic
  ExpectCell(6, 10, "╔"_cp[0], 14, 1);    // the prompt box
  ExpectCell(7, 54, 219, 0, 0);           // its shadow: a full block in black
  ExpectCell(9, 30, 219, 0, 0);
  ExpectCell(12, 31, "а"_cp[0], 7, 1);    // the highlight
  ExpectCell(20, 5, "Ж"_cp[0], 14, 4);    // 14 on 12 shows yellow on red
  ExpectCell(25, 1, 24, 14, 1);           // the up arrow of the key bar, a code below 32
  ExpectCell(25, 3, 25, 14, 1);
  ExpectCell(25, 80, ' ', 3, 1);
}

TEST_F(WindowTest, TheCursorIsAnUnderlineOnlyWhileShown) {
  SdlWindowProbe::Resize(window, 640, 400);
  m.console.SetColour(DosColour::Yellow, DosColour::Blue);
  m.console.ClearScreen();
  DisplayState d{DisplayMode::Text, &m.console.Page(0), nullptr, true, 5, 10};
  window.Present(d);
  const int x = 9 * 8, y = 4 * 16;
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, x + 3, y + 12), kVgaPalette[1]);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, x + 3, y + 13), kVgaPalette[14]);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, x + 7, y + 14), kVgaPalette[14]);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, x + 3, y + 15), kVgaPalette[1]);
  d.cursorVisible = false;
  window.Present(d);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, x + 3, y + 13), kVgaPalette[1]);
}

TEST_F(WindowTest, GraphicsPixelsAreTwoByTwo) {
  SdlWindowProbe::Resize(window, 640, 400);
  m.console.SetGraphicsMode();
  m.console.DrawLine(75, 100, 232, 100, 2);
  m.console.DrawLine(100, 87, 100, 130, 1);
  m.console.Present();
  for (int x : {75, 150, 232})
    for (int d = 0; d < 4; ++d) EXPECT_EQ(SdlWindowProbe::PixelAt(window, 2 * x + d % 2, 200 + d / 2), 0xAA00AAu) << x;
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 2 * 74 + 1, 200), 0u);  // just left of the line's start
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 150 * 2, 199), 0u);     // the row above
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 150 * 2, 202), 0u);     // the row below
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 201, 2 * 120), 0x00AAAAu);  // colour 1 of the mode: cyan
}

// SDL is told where the cursor rests (its input methods and a screen reader follow the
// text caret): the cell of a list's selected item, a prompt's insertion point, scaled and
// placed with the picture, and placed again when the window's size changes.
TEST_F(WindowTest, TheTextCaretIsTheCellWhereTheCursorRests) {
  int x = 0, y = 0, w = 0, h = 0;
  SdlWindowProbe::Resize(window, 1300, 900);  // twice the picture, 10 and 50 pixels of black around it
  m.list.items[1] = "one", m.list.items[2] = "two";
  SetListWindow(m.list, {6, 30, 12, 4}, 2);
  m.list.selected = 1;
  DrawListItems(m);
  m.console.Present();
  ASSERT_TRUE(SdlWindowProbe::TextCaret(window, x, y, w, h));
  EXPECT_EQ((std::array{x, y, w, h}), (std::array{10 + 31 * 16, 50 + 7 * 32, 16, 32}));

  SdlWindowProbe::Resize(window, 640, 400);
  ASSERT_TRUE(SdlWindowProbe::TextCaret(window, x, y, w, h));
  EXPECT_EQ((std::array{x, y, w, h}), (std::array{31 * 8, 7 * 16, 8, 16}));

  window.Present({DisplayMode::Text, &m.console.Page(0), nullptr, true, 5, 10});  // a line read's cursor
  ASSERT_TRUE(SdlWindowProbe::TextCaret(window, x, y, w, h));
  EXPECT_EQ((std::array{x, y, w, h}), (std::array{9 * 8, 4 * 16, 8, 16}));
}

TEST_F(WindowTest, ResizedWindowScalesByWholeMultiplesCentredOnBlack) {
  m.console.SetColour(DosColour::White, DosColour::Blue);
  m.console.ClearScreen();
  m.console.WriteAt(1, 1, "Ю"_cp);
  m.console.WriteAt(25, 80, "я"_cp);
  m.console.Present();

  SdlWindowProbe::Resize(window, 1300, 900);  // twice the picture, 10 and 50 pixels of black around it
  int w = 0, h = 0;
  SdlWindowProbe::Size(window, w, h);
  ASSERT_EQ(w, 1300);
  ASSERT_EQ(h, 900);
  ExpectCell(1, 1, "Ю"_cp[0], 15, 1, {2, 10, 50});
  ExpectCell(25, 80, "я"_cp[0], 15, 1, {2, 10, 50});
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 9, 50), 0u);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 10, 49), 0u);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 1289, 849), kVgaPalette[1]);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 1289, 850), 0u);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 1290, 849), 0u);
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 1299, 899), 0u);

  // Drawn over while scaled: the changed cells alone, in place, and their neighbours kept.
  m.console.SetColour(DosColour::Yellow, DosColour::Black);
  m.console.WriteAt(1, 2, "*");
  m.console.WriteAt(13, 40, "*");
  m.console.Present();
  ExpectCell(1, 1, "Ю"_cp[0], 15, 1, {2, 10, 50});
  ExpectCell(1, 2, '*', 14, 0, {2, 10, 50});
  ExpectCell(1, 3, ' ', 15, 1, {2, 10, 50});
  ExpectCell(13, 40, '*', 14, 0, {2, 10, 50});
  ExpectCell(13, 39, ' ', 15, 1, {2, 10, 50});
  EXPECT_EQ(SdlWindowProbe::PixelAt(window, 9, 50), 0u);
  m.console.SetColour(DosColour::White, DosColour::Blue);
  m.console.WriteAt(1, 2, " ");
  m.console.WriteAt(13, 40, " ");
  m.console.Present();

  SdlWindowProbe::Resize(window, 1919, 1199);  // not yet three times: still twice
  ExpectCell(1, 1, "Ю"_cp[0], 15, 1, {2, (1919 - 1280) / 2, (1199 - 800) / 2});

  SdlWindowProbe::Resize(window, 500, 300);  // below the minimum: the whole picture, nothing cut off
  SdlWindowProbe::Size(window, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  ExpectCell(25, 80, "я"_cp[0], 15, 1);
}

// The tones go to a file through SDL's disk audio driver, as the speaker would play them.
struct WindowToneTest : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "speaker.raw").c_str(), 1);
  }
  void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  // The samples written, 16-bit mono at the window's rate.
  std::vector<std::int16_t> Samples() {
    const std::string bytes = dir.Read("speaker.raw");
    std::vector<std::int16_t> s(bytes.size() / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  test::TempDir dir;
};

// The sounding stretches of the samples: for each, its length and its sign changes.
struct Stretch {
  std::size_t length = 0;
  int crossings = 0;
};
std::vector<Stretch> Sounding(const std::vector<std::int16_t>& s) {
  std::vector<Stretch> out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    Stretch st;
    std::size_t j = i;
    for (; j < s.size() && s[j] != 0; ++j)
      if (j > i && (s[j] > 0) != (s[j - 1] > 0)) ++st.crossings;
    st.length = j - i;
    out.push_back(st);
    i = j;
  }
  return out;
}

TEST_F(WindowToneTest, ToneHasItsFrequencyAndLength) {
  {
    SdlWindow window;
    window.Tone(400, 4, true);  // 4 ticks of 1/18.2 s
    std::this_thread::sleep_for(450ms);
    window.Bell();
    std::this_thread::sleep_for(300ms);
  }
  const auto stretches = Sounding(Samples());
  ASSERT_EQ(stretches.size(), 2u);
  const double rate = SdlWindow::kAudioRate;
  const double seconds = stretches[0].length / rate;
  EXPECT_NEAR(seconds, 4 / 18.2, 0.002);
  // A square wave changes sign twice a period.
  EXPECT_NEAR(stretches[0].crossings / seconds / 2, 400, 5);
  // The bell: a short tone.
  EXPECT_GT(stretches[1].length, rate * 0.05);
  EXPECT_LT(stretches[1].length, rate * 0.25);
  EXPECT_GT(stretches[1].crossings, 0);
}

TEST_F(WindowToneTest, NoAudioDeviceIsSilence) {
  // The window opens without a speaker; its tones and its bell go nowhere, and neither
  // fails nor waits for a device. The disk driver, had it been used, would have written
  // them as the test above reads them.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    SdlWindow window;
    window.Tone(400, 2, true);
    window.Bell();
  }
  EXPECT_TRUE(Sounding(Samples()).empty());
}

}  // namespace
}  // namespace vand
