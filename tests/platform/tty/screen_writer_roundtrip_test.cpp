// The screen writer's bytes, read back by a real terminal emulator: whatever the screens
// and changes, the terminal shows exactly the cells of the model.

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/tty/colour_plan.h"
#include "text/cp866.h"
#include "platform/tty/screen_writer.h"
#include "platform/tty/terminfo_fixture.h"

namespace vand {
namespace {

class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }
  VTermScreenCell At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

int IndexOf(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return int(unsigned(c.rgb.red) << 16 | unsigned(c.rgb.green) << 8 | c.rgb.blue);
}

SentColour Seen(SentColour s) {
  if (s.reverse && !s.bold && s.fg >= 0 && s.bg >= 0) return {s.bg, s.fg, false, false};
  return s;
}

// The differences between what the emulator shows and the screen, in words.
std::string Differences(const Emulator& e, const ShownScreen& screen, const ColourPlan& plan, int top, int left) {
  std::string out;
  int shown = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const ShownCell& want = screen[r * kColumns + c];
      const VTermScreenCell got = e.At(top + r, left + c);
      const char32_t ch = got.chars[0] == 0 ? U' ' : got.chars[0];
      // Reverse video over two colours is the same to the eye as the two swapped.
      const SentColour look = Seen(plan.For(want.fg, want.bg));
      const SentColour gotLook =
          Seen({IndexOf(got.fg, true), IndexOf(got.bg, false), bool(got.attrs.bold), bool(got.attrs.reverse)});
      // A blank shows only its background, save under reverse video.
      const bool blankAlike = !look.reverse && !gotLook.reverse && look.bg == gotLook.bg;
      const bool same = ch == want.ch && (gotLook == look || (want.ch == U' ' && blankAlike));
      if (!same && shown++ < 5) {
        out += "cell " + std::to_string(r + 1) + "," + std::to_string(c + 1) + ": wanted U+" +
               std::to_string(unsigned(want.ch)) + " " + std::to_string(look.fg) + "/" + std::to_string(look.bg) +
               (look.bold ? " bold" : "") + (look.reverse ? " reverse" : "") + ", shows U+" +
               std::to_string(unsigned(ch)) + " " + std::to_string(gotLook.fg) + "/" +
               std::to_string(gotLook.bg) + (gotLook.bold ? " bold" : "") +
               (gotLook.reverse ? " reverse" : "") + "\n";
      }
    }
  if (shown) out += std::to_string(shown) + " cells differ\n";
  return out;
}

// Screens like the program's: blank areas, frames, text, a few colours, bright ones too.
class ScreenMaker {
 public:
  explicit ScreenMaker(unsigned seed) : rng_(seed) {}

  ShownCell RandomCell() {
    static const std::u32string glyphs = U"АБВабвгяЁё0123456789.-+ ╔═╗║╚╝─│┌┐█▄▌░↑↓";
    ShownCell c;
    c.ch = Pick(3) == 0 ? U' ' : glyphs[Pick(glyphs.size())];
    c.fg = static_cast<std::uint8_t>(Pick(16));
    c.bg = static_cast<std::uint8_t>(Pick(8));
    return c;
  }

  // A rectangle of one colour, blank or filled with glyphs.
  void Paint(ShownScreen& s) {
    const int top = Pick(kRows), left = Pick(kColumns);
    const int height = 1 + Pick(kRows - top), width = 1 + Pick(kColumns - left);
    const ShownCell colour = RandomCell();
    const bool blank = Pick(2) == 0;
    for (int r = top; r < top + height; ++r)
      for (int c = left; c < left + width; ++c) {
        ShownCell cell = RandomCell();
        cell.fg = colour.fg, cell.bg = colour.bg;
        if (blank) cell.ch = U' ';
        s[r * kColumns + c] = cell;
      }
  }

  void Scatter(ShownScreen& s, int count) {
    for (int i = 0; i < count; ++i) s[Pick(kRows * kColumns)] = RandomCell();
  }

  ShownScreen Screen() {
    ShownScreen s;
    const ShownCell base = RandomCell();
    s.fill({U' ', base.fg, base.bg});
    for (int i = 0, n = 1 + Pick(12); i < n; ++i) Paint(s);
    Scatter(s, Pick(40));
    return s;
  }

  int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }

 private:
  std::mt19937 rng_;
};

struct RoundTripCase {
  const char* term;
  int rows, columns;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.term << " " << c.columns << "x" << c.rows; }

class WriterRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(WriterRoundTrip, TheTerminalShowsExactlyTheModel) {
  const RoundTripCase& p = GetParam();
  const TermCaps caps = test::CapsOf(p.term);
  const ColourPlan plan = PlanColours(caps.colours);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    ScreenWriter writer(caps, plan);
    ScreenMaker make(seed);
    int rows = p.rows, columns = p.columns;
    Emulator emulator(rows, columns);
    // Another program left its own tab stops: the writer trusts none but its own.
    emulator.Feed("\033[3g\033[1;4H\033H\033[1;30H\033H\r");
    ShownScreen screen = make.Screen();
    for (int step = 0; step < 40; ++step) {
      const int what = make.Pick(10);
      if (what < 4) {
        make.Paint(screen);
      } else if (what < 7) {
        make.Scatter(screen, 1 + make.Pick(6));
      } else if (what < 8) {
        screen = make.Screen();
      } else if (what < 9) {
        // The window changes size; the terminal keeps what it can of its cells.
        rows = p.rows + make.Pick(3), columns = p.columns + make.Pick(5);
        emulator.Resize(rows, columns);
        emulator.Feed("\033[3g");  // and, as after a resume, another program's tab stops
        writer.Forget();
      } else {
        // A highlight moves: a band of cells takes its colours swapped.
        const int top = make.Pick(kRows), height = 1 + make.Pick(3);
        for (int r = top; r < std::min(kRows, top + height); ++r)
          for (int c = 0; c < kColumns; ++c) std::swap(screen[r * kColumns + c].fg, screen[r * kColumns + c].bg);
        for (ShownCell& cell : screen) cell.bg &= 7;
      }
      // Shown, resting hidden on a cell, or hidden wherever the writing left it.
      const int cursorWay = make.Pick(4);
      const bool cursor = cursorWay == 0, rests = cursorWay == 1;
      const int cursorRow = 1 + make.Pick(kRows), cursorColumn = 1 + make.Pick(kColumns);
      emulator.Feed(writer.Update(screen, rows, columns, cursor, cursorRow, cursorColumn, rests));
      const int top = (rows - kRows) / 2, left = (columns - kColumns) / 2;
      ASSERT_EQ(Differences(emulator, screen, plan, top, left), "") << "seed " << seed << " step " << step;
      if (cursor || rests) {
        const VTermPos at = emulator.Cursor();
        ASSERT_EQ(at.row, top + cursorRow - 1) << "seed " << seed << " step " << step;
        ASSERT_EQ(at.col, left + cursorColumn - 1) << "seed " << seed << " step " << step;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, WriterRoundTrip,
                         testing::Values(RoundTripCase{"xterm-256color", 25, 80}, RoundTripCase{"xterm-256color", 30, 100},
                                         RoundTripCase{"xterm", 25, 80}, RoundTripCase{"xterm", 26, 81},
                                         RoundTripCase{"linux", 25, 80}, RoundTripCase{"screen", 25, 80},
                                         RoundTripCase{"vt100", 25, 80}, RoundTripCase{"xterm-mono", 25, 80}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                           std::string name = info.param.term;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name + "_" + std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// Whatever stops the writer set, or another program set after it, its way out leaves the
// tab stops every 8 columns, as a reset of the terminal does.
TEST(WriterTabStops, TheWayOutLeavesThemEveryEightColumns) {
  const TermCaps caps = test::CapsOf("xterm-256color");
  ShownScreen columns;  // text every 16 columns on every row: the writer sets stops there only
  columns.fill({U' ', 7, 0});
  for (int i = 0; i < kRows * kColumns; i += 16) columns[static_cast<std::size_t>(i)].ch = U'|';
  for (const bool forgotten : {false, true}) {
    SCOPED_TRACE(forgotten ? "after another program's stops" : "the writer's own stops");
    ScreenWriter writer(caps, PlanColours(caps.colours));
    Emulator emulator(25, 80);
    emulator.Feed(writer.Update(columns, 25, 80, false));
    ASSERT_TRUE(writer.TabStopsSet());
    if (forgotten) {
      writer.Forget();
      emulator.Feed("\033[3g\033[1;5H\033H");
    } else {
      // Only the missing stops are set.
      EXPECT_LT(writer.TabStopsBack(80).size(), TabStopBytes(caps, 80).size());
    }
    emulator.Feed("\033[7;20H" + writer.TabStopsBack(80) + "\r");
    for (int stop = 8; stop < 80 + 8; stop += 8) {
      emulator.Feed("\t");
      EXPECT_EQ(emulator.Cursor().col, std::min(stop, 79));
    }
  }
}

}  // namespace
}  // namespace vand
