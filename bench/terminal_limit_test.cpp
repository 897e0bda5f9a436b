// The limit is a floor: for screens like the program's, drawn by the program's own screen
// writer, the limit found is never above the writer's bytes, and its own bytes make the
// screen on a terminal emulator.

#include <gtest/gtest.h>
#include <vterm.h>

#include <cctype>
#include <random>
#include <string>

#include "platform/tty/colour_plan.h"
#include "text/cp866.h"
#include "platform/tty/screen_writer.h"
#include "platform/tty/terminfo_fixture.h"
#include "terminal_limit.h"

namespace vand::bench {
namespace {

test::Color ColorOf(const VTermScreen* screen, VTermColor c, bool background) {
  test::Color out;
  out.isDefault = background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c);
  if (VTERM_COLOR_IS_INDEXED(&c) && !out.isDefault) out.index = c.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &c);
  out.red = c.rgb.red, out.green = c.rgb.green, out.blue = c.rgb.blue;
  return out;
}

// A terminal the writer's bytes go to, read back as the bench reads a program's.
class Terminal {
 public:
  Terminal(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  Snapshot Take() const {
    Snapshot s;
    s.rows = rows_, s.cols = columns_;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < columns_; ++c) {
        VTermScreenCell v{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &v);
        test::ScreenCell cell;
        cell.text.clear();
        if (v.chars[0] == 0) cell.text = " ";
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && v.chars[i] != 0; ++i) AppendUtf8(cell.text, v.chars[i]);
        cell.fg = ColorOf(screen_, v.fg, false);
        cell.bg = ColorOf(screen_, v.bg, true);
        cell.bold = v.attrs.bold, cell.reverse = v.attrs.reverse;
        s.cells.push_back(cell);
      }
    s.pen.text.clear();
    s.pen.fg.isDefault = s.pen.bg.isDefault = true;
    s.cursorVisible = false;  // the writer hides it; its place is free
    s.leftByProgram = true;
    return s;
  }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
};

// Screens like the program's: a background, frames of text in other colours side by side.
ShownScreen RandomScreen(std::mt19937& rng) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const std::u32string glyphs = U"АБВабвгя0123456789.-+ ═║╔╗─│█";
  ShownScreen s;
  s.fill({U' ', static_cast<std::uint8_t>(pick(16)), static_cast<std::uint8_t>(pick(8))});
  for (int box = 0, n = 2 + pick(8); box < n; ++box) {
    const int top = pick(kRows), left = pick(kColumns);
    const int bottom = top + pick(kRows - top), right = left + pick(kColumns - left);
    const auto fg = static_cast<std::uint8_t>(pick(16)), bg = static_cast<std::uint8_t>(pick(8));
    const bool text = pick(2) == 0;
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        s[r * kColumns + c] = {text && pick(3) != 0 ? glyphs[static_cast<std::size_t>(pick(static_cast<int>(glyphs.size())))] : U' ',
                               fg, bg};
  }
  return s;
}

struct LimitCase {
  const char* what;
  int rows, columns;
  bool repaint;  // the terminal resized: the writer sends it all, the limit knows nothing before
};

// GoogleTest would otherwise print the case's bytes, padding and all.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class LimitAgainstWriter : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitAgainstWriter, IsNoMoreThanTheWriterSendsAndMakesTheScreen) {
  const LimitCase& p = GetParam();
  const TermCaps caps = test::CapsOf("xterm-256color");
  ScreenWriter writer(caps, PlanColours(caps.colours));
  writer.CursorHidden();
  Terminal terminal(p.rows, p.columns);
  std::mt19937 rng(7);
  terminal.Feed(writer.Update(RandomScreen(rng), p.rows, p.columns, false));
  for (int round = 0; round < 4; ++round) {
    ShownScreen next = RandomScreen(rng);
    Snapshot before = terminal.Take();
    before.unknown = p.repaint;
    if (p.repaint) writer.Forget();
    const std::string sent = writer.Update(next, p.rows, p.columns, false);
    terminal.Feed(sent);
    const Snapshot after = terminal.Take();
    const LimitPlan plan = LimitSequence(before, after);
    std::string why;
    EXPECT_TRUE(CheckLimitSequence(plan, after, why)) << p.what << " round " << round << ": " << why;
    EXPECT_LE(plan.bytes.size(), sent.size()) << p.what << " round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LimitAgainstWriter,
                         testing::Values(LimitCase{"a change at 80x25", 25, 80, false},
                                         LimitCase{"a repaint at 80x25", 25, 80, true},
                                         LimitCase{"a change centred in 100x30", 30, 100, false},
                                         LimitCase{"a repaint centred in 100x30", 30, 100, true}),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// A screen whose common blank has the background of a colour shown in reverse video (a
// box drawn reversed over black): the limit never clears in that reversed colour, which
// a terminal may fill in reversed, and its bytes still make the screen.
TEST(Limit, NeverCountsOnAClearUnderReverseVideo) {
  Terminal terminal(25, 80);
  terminal.Feed("\033[48;5;16m\033[2J\033[3;10H\033[7;38;5;127m box  \033[27m\033[5;10Htext");
  Snapshot before = terminal.Take();
  before.unknown = true;  // after a resize
  const Snapshot after = terminal.Take();
  const LimitPlan plan = LimitSequence(before, after);
  std::string why;
  EXPECT_TRUE(CheckLimitSequence(plan, after, why)) << why;
}

}  // namespace
}  // namespace vand::bench
