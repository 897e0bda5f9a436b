// The limit: the least number of bytes that any program must send to an xterm-like
// terminal (TERM=xterm-256color) to turn the screen it has into the screen it is to show.
//
// A program must send every cell that differs as the user sees it (its character in
// UTF-8, or an erase that leaves it blank), and the cursor moves and colour changes that
// put each of them in its place and colour. How it is counted:
//
// - A cell differs when its character, colours or attributes differ; for a blank without
//   underline or reverse only the background counts (its foreground shows nowhere).
// - The cells are sent in screen order. Between two cells the program may move the
//   cursor or write the cells in between again (a written character moves the cursor one
//   on, and past the last column onto the next row). A move costs the shortest of the
//   sequences xterm understands: cursor address (CUP, with the row or column left out
//   where it is 1), row or column address (VPA, CHA), relative moves (CUU, CUD, CUF, CUB,
//   CNL, CPL, CHT, CBT), and the one-byte CR, BS, HT and LF (a program can switch off
//   the CR that the line discipline adds to LF), in any combination of a vertical and a
//   horizontal part; each table comes from a shortest-path search over single steps.
// - A colour change is one SGR sequence with the fewest parameters: the ones that change
//   (30-37/90-97 and 40-47/100-107 for the 16 colours, 38;5;n and 48;5;n for the others,
//   39/49 for the defaults, 1/22, 4/24, 5/25, 7/27), or a reset (an empty first
//   parameter) followed by what the new colour needs.
// - A run of blanks in the current background may be erased instead (ECH, or EL to the
//   end of the row); the cursor stays where the erase began. Before anything else the
//   whole screen may be cleared (ED 2) in a background set first.
// - A program may start from the colour the terminal is in and the cursor where it is.
//   Changing to or from the alternate screen (DECSET 47) or the cursor's visibility
//   (DECTCEM) costs its sequence; a visible cursor must end where the screen has it.
// - The minimum is found by dynamic programming over the cells in screen order, with the
//   current colour as state. After a resize the program cannot know what the terminal
//   kept, so every cell counts as differing ("unknown" before).
//
// The figure is a lower bound that no program can beat: real terminals need more (the
// limit assumes no pending scroll and a known terminal state), and an animation such as
// the closing drawing sends its pictures one after another where the limit counts only
// the last.

#include "terminal_limit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <stdexcept>

namespace vand::bench {
namespace {

using test::Color;
using test::ScreenCell;

constexpr std::int64_t kInfinity = std::numeric_limits<std::int64_t>::max() / 4;

int Digits(int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; }
// A CSI sequence with one numeric parameter that may be left out when it is 1.
int CsiCost(int n) { return 3 + (n > 1 ? Digits(n) : 0); }

bool SameColor(const Color& a, const Color& b) {
  if (a.isDefault || b.isDefault) return a.isDefault == b.isDefault;
  if (a.index >= 0 || b.index >= 0) return a.index == b.index;
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool SamePen(const ScreenCell& a, const ScreenCell& b) {
  return SameColor(a.fg, b.fg) && SameColor(a.bg, b.bg) && a.bold == b.bold && a.underline == b.underline &&
         a.blink == b.blink && a.reverse == b.reverse;
}

bool LooseBlank(const ScreenCell& c) { return c.text == " " && !c.underline && !c.reverse; }

bool LooksSame(const ScreenCell& a, const ScreenCell& b) {
  if (LooseBlank(a) && LooseBlank(b)) return SameColor(a.bg, b.bg);
  return a.text == b.text && SamePen(a, b);
}

int ColorParam(const Color& c, bool background) {
  if (c.isDefault) return 2;
  if (c.index >= 0 && c.index < 8) return 2;
  if (c.index >= 8 && c.index < 16) return background ? 3 : 2;
  if (c.index >= 16) return 5 + Digits(c.index);
  return 7 + Digits(c.red) + Digits(c.green) + Digits(c.blue);
}

int SgrCost(const ScreenCell& from, const ScreenCell& to) {
  if (SamePen(from, to)) return 0;
  int sum = 0, count = 0;
  auto add = [&](int length) { sum += length, ++count; };
  if (!SameColor(from.fg, to.fg)) add(ColorParam(to.fg, false));
  if (!SameColor(from.bg, to.bg)) add(ColorParam(to.bg, true));
  if (from.bold != to.bold) add(to.bold ? 1 : 2);
  if (from.underline != to.underline) add(to.underline ? 1 : 2);
  if (from.blink != to.blink) add(to.blink ? 1 : 2);
  if (from.reverse != to.reverse) add(to.reverse ? 1 : 2);
  const int changes = 2 + sum + (count - 1) + 1;
  int rsum = 0, rcount = 0;
  auto radd = [&](int length) { rsum += length, ++rcount; };
  if (!to.fg.isDefault) radd(ColorParam(to.fg, false));
  if (!to.bg.isDefault) radd(ColorParam(to.bg, true));
  for (bool on : {to.bold, to.underline, to.blink, to.reverse}) {
    if (on) radd(1);
  }
  const int reset = rcount == 0 ? 3 : 3 + rsum + rcount;
  return std::min(changes, reset);
}

// Shortest-path tables of single steps along one axis.
std::vector<int> AxisTable(int size, bool horizontal) {
  std::vector<int> table(static_cast<std::size_t>(size * size), static_cast<int>(kInfinity / 8));
  for (int source = 0; source < size; ++source) {
    std::vector<int> dist(static_cast<std::size_t>(size), static_cast<int>(kInfinity / 8));
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    dist[static_cast<std::size_t>(source)] = 0;
    queue.push({0, source});
    while (!queue.empty()) {
      const auto [d, at] = queue.top();
      queue.pop();
      if (d > dist[static_cast<std::size_t>(at)]) continue;
      auto relax = [&](int to, int cost) {
        if (to < 0 || to >= size || to == at) return;
        if (d + cost < dist[static_cast<std::size_t>(to)]) {
          dist[static_cast<std::size_t>(to)] = d + cost;
          queue.push({d + cost, to});
        }
      };
      for (int to = 0; to < size; ++to) {
        relax(to, CsiCost(std::abs(to - at)));  // CUF/CUB, CUU/CUD
        relax(to, CsiCost(to + 1));             // CHA, VPA
      }
      if (horizontal) {
        relax(at - 1, 1);  // BS
        relax(0, 1);       // CR
        // HT and CHT/CBT: tab stops every 8 columns, the last column as the last stop.
        int stop = at;
        for (int n = 1; stop < size - 1; ++n) {
          stop = std::min((stop / 8 + 1) * 8, size - 1);
          relax(stop, n == 1 ? 1 : CsiCost(n));
        }
        stop = at;
        for (int n = 1; stop > 0; ++n) {
          stop = (stop - 1) / 8 * 8;
          relax(stop, CsiCost(n));
        }
      } else {
        relax(at + 1, 1);  // LF
        relax(at - 1, 2);  // RI
      }
    }
    std::copy(dist.begin(), dist.end(), table.begin() + source * size);
  }
  return table;
}

class Limit {
 public:
  Limit(const Snapshot& before, const Snapshot& after) : after_(after), rows_(after.rows), cols_(after.cols) {
    cells_ = rows_ * cols_;
    horizontal_ = AxisTable(cols_, true);
    vertical_ = AxisTable(rows_, false);
    pens_.push_back(before.pen);
    for (const ScreenCell& c : after.cells) {
      if (std::none_of(pens_.begin(), pens_.end(), [&c](const ScreenCell& p) { return SamePen(p, c); })) {
        pens_.push_back(c);
      }
    }
    const std::size_t n = pens_.size();
    sgr_.resize(n * n);
    for (std::size_t s = 0; s < n; ++s) {
      for (std::size_t t = 0; t < n; ++t) sgr_[s * n + t] = SgrCost(pens_[s], pens_[t]);
    }
    compatible_.resize(static_cast<std::size_t>(cells_));
    for (int i = 0; i < cells_; ++i) {
      const ScreenCell& c = after.cells[static_cast<std::size_t>(i)];
      for (std::size_t t = 0; t < n; ++t) {
        const ScreenCell& p = pens_[t];
        const bool fits = LooseBlank(c) ? SameColor(p.bg, c.bg) && !p.underline && !p.reverse : SamePen(p, c);
        if (fits) compatible_[static_cast<std::size_t>(i)].push_back(static_cast<int>(t));
      }
    }
    cursor_ = Cell(before.cursor.row - 1, before.cursor.col - 1);
    modes_ = (before.altScreen != after.altScreen ? 6 : 0) + (before.cursorVisible != after.cursorVisible ? 6 : 0);
    before_ = before;
  }

  std::int64_t Solve() {
    const bool unknown = before_.unknown || before_.rows != rows_ || before_.cols != cols_;
    std::vector<char> need(static_cast<std::size_t>(cells_));
    for (int i = 0; i < cells_; ++i) {
      const ScreenCell& a = after_.cells[static_cast<std::size_t>(i)];
      need[static_cast<std::size_t>(i)] =
          !a.text.empty() && (unknown || !LooksSame(before_.cells[static_cast<std::size_t>(i)], a));
    }
    std::int64_t best = Run(need, 0, 0);
    // Or clear the whole screen first, in the background of one of the pens.
    for (std::size_t t = 0; t < pens_.size(); ++t) {
      ScreenCell blank;
      blank.bg = pens_[t].bg;
      for (int i = 0; i < cells_; ++i) {
        const ScreenCell& a = after_.cells[static_cast<std::size_t>(i)];
        need[static_cast<std::size_t>(i)] = !a.text.empty() && !LooksSame(blank, a);
      }
      best = std::min(best, Run(need, static_cast<int>(t), sgr_[t] + 4));
    }
    return best + modes_;
  }

 private:
  int Cell(int row, int col) const { return row * cols_ + col; }
  int Row(int cell) const { return cell / cols_; }
  int Col(int cell) const { return cell % cols_; }

  int Move(int from, int to) const {
    const int r1 = Row(from), c1 = Col(from), r2 = Row(to), c2 = Col(to);
    int best = vertical_[static_cast<std::size_t>(r1 * rows_ + r2)] + horizontal_[static_cast<std::size_t>(c1 * cols_ + c2)];
    best = std::min(best, 3 + (r2 > 0 ? Digits(r2 + 1) : 0) + (c2 > 0 ? 1 + Digits(c2 + 1) : 0));  // CUP
    if (r1 != r2) best = std::min(best, CsiCost(std::abs(r2 - r1)) + horizontal_[static_cast<std::size_t>(c2)]);  // CNL/CPL
    return best;
  }

  std::int64_t EndCost(int cursor) const {
    return after_.cursorVisible ? Move(cursor, Cell(after_.cursor.row - 1, after_.cursor.col - 1)) : 0;
  }

  int Bytes(int cell) const { return static_cast<int>(after_.cells[static_cast<std::size_t>(cell)].text.size()); }

  bool Erasable(int cell, int pen) const {
    const ScreenCell& c = after_.cells[static_cast<std::size_t>(cell)];
    const ScreenCell& p = pens_[static_cast<std::size_t>(pen)];
    return LooseBlank(c) && SameColor(p.bg, c.bg) && !p.reverse;
  }

  // best[k + 1][pen]: every differing cell up to k sent, the last one written being k.
  std::int64_t Run(const std::vector<char>& need, int startPen, std::int64_t startCost) {
    const int pens = static_cast<int>(pens_.size());
    std::vector<int> next(static_cast<std::size_t>(cells_) + 1, cells_);
    for (int i = cells_ - 1; i >= 0; --i) next[static_cast<std::size_t>(i)] = need[static_cast<std::size_t>(i)] ? i : next[static_cast<std::size_t>(i) + 1];
    std::vector<std::int64_t> best(static_cast<std::size_t>((cells_ + 1) * pens), kInfinity);
    auto at = [&](int k, int pen) -> std::int64_t& { return best[static_cast<std::size_t>((k + 1) * pens + pen)]; };
    at(-1, startPen) = startCost;
    std::int64_t answer = kInfinity;

    auto write = [&](int j, int pen, std::int64_t cost) {
      if (Bytes(j) == 0) return;
      for (int t : compatible_[static_cast<std::size_t>(j)]) {
        const std::int64_t c = cost + sgr_[static_cast<std::size_t>(pen * pens + t)] + Bytes(j);
        if (c < at(j, t)) at(j, t) = c;
      }
    };
    // Jumps from `cursor` to the next differing cell, or to one of the few cells just
    // before it on its row (to write them again where that is cheaper than a move).
    auto jump = [&](int done, int cursor, int pen, std::int64_t cost) {
      const int n = next[static_cast<std::size_t>(done + 1)];
      if (n == cells_) {
        answer = std::min(answer, cost + EndCost(cursor));
        return;
      }
      for (int j = std::max({done + 1, n - 8, Row(n) * cols_}); j <= n; ++j) write(j, pen, cost + Move(cursor, j));
    };

    for (int k = -1; k < cells_; ++k) {
      for (int pen = 0; pen < pens; ++pen) {
        const std::int64_t cost = at(k, pen);
        if (cost >= kInfinity) continue;
        const int cursor = k < 0 ? cursor_ : (Col(k) == cols_ - 1 ? k : k + 1);
        if (k >= 0 && k + 1 < cells_) write(k + 1, pen, cost);  // on from where the last one ended
        jump(k, cursor, pen, cost);
        // Erase a run of blanks from the cursor: through the end of a stretch of differing
        // cells (ECH), or the whole rest of the row (EL).
        const int a = k + 1;
        if (a >= cells_ || cursor != a) continue;
        int e = a;
        while (e < cells_ && Row(e) == Row(a) && Erasable(e, pen)) ++e;  // a .. e-1 erasable
        for (int end = a; end < e; ++end) {
          const bool stretchEnds = need[static_cast<std::size_t>(end)] &&
                                   (end + 1 >= e || !need[static_cast<std::size_t>(end + 1)]);
          const bool rowEnd = end == e - 1 && Col(end) == cols_ - 1;
          if (!stretchEnds && !rowEnd) continue;
          const int erase = rowEnd ? 3 : CsiCost(end - a + 1);
          jump(end, a, pen, cost + erase);
        }
      }
    }
    return answer;
  }

  Snapshot before_;
  const Snapshot& after_;
  int rows_, cols_, cells_ = 0;
  int cursor_ = 0;
  int modes_ = 0;
  std::vector<int> horizontal_, vertical_;
  std::vector<ScreenCell> pens_;
  std::vector<int> sgr_;
  std::vector<std::vector<int>> compatible_;
};

}  // namespace

Snapshot TakeSnapshot(const test::PtySession& pty) {
  Snapshot s;
  s.rows = pty.Rows();
  s.cols = pty.Cols();
  s.cells.reserve(static_cast<std::size_t>(s.rows * s.cols));
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= s.cols; ++c) s.cells.push_back(pty.Cell(r, c));
  }
  s.cursor = pty.CursorPosition();
  s.cursorVisible = pty.CursorVisible();
  s.altScreen = pty.AltScreen();
  s.pen = pty.Pen();
  return s;
}

Snapshot BlankTerminal(int rows, int cols) {
  Snapshot s;
  s.rows = rows;
  s.cols = cols;
  ScreenCell blank;
  blank.text = " ";
  blank.fg.isDefault = blank.bg.isDefault = true;
  s.cells.assign(static_cast<std::size_t>(rows * cols), blank);
  s.pen = blank;
  s.pen.text.clear();
  return s;
}

bool SameCells(const Snapshot& a, const Snapshot& b) {
  if (a.rows != b.rows || a.cols != b.cols) return false;
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    if (!LooksSame(a.cells[i], b.cells[i])) return false;
  }
  return true;
}

bool ScreenShows(const test::PtySession& pty, const Snapshot& expected) {
  if (pty.Rows() != expected.rows || pty.Cols() != expected.cols) return false;
  for (int r = 1; r <= expected.rows; ++r) {
    for (int c = 1; c <= expected.cols; ++c) {
      if (!LooksSame(pty.Cell(r, c), expected.cells[static_cast<std::size_t>((r - 1) * expected.cols + c - 1)])) {
        return false;
      }
    }
  }
  return true;
}

std::size_t LimitBytes(const Snapshot& before, const Snapshot& after) {
  if (after.rows <= 0 || after.cols <= 0) throw std::invalid_argument("LimitBytes: empty screen");
  return static_cast<std::size_t>(Limit(before, after).Solve());
}

}  // namespace vand::bench
