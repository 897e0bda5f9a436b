// The limit: the fewest bytes found that turn the screen an xterm-like terminal
// (TERM=xterm-256color) has into the screen it is to show, as a floor for what a program
// sends for that change.
//
// A program must send every cell that differs as the user sees it (its character in
// UTF-8, or an erase that leaves it blank), and the cursor moves and colour changes that
// put each of them in its place and colour. How it is counted:
//
// - A cell differs when its character, colours or attributes differ as they show: reverse
//   video over two colours is the two swapped, so either way of drawing it counts; for a
//   blank without underline only the background it shows counts (its foreground shows
//   nowhere).
// - Between two cells the program may move the cursor or write the cells in between
//   again (a written character moves the cursor one on, and past the last column onto
//   the next row). A move costs the shortest of the sequences xterm understands: cursor
//   address (CUP, with the row or column left out where it is 1), row or column address
//   (VPA, CHA), relative moves (CUU, CUD, CUF, CUB, CNL, CPL, CHT, CBT), reverse index
//   (RI, ESC M, a row up), and the one-byte CR, BS, HT and LF (tabs at the default stops,
//   every 8 columns) (a program can switch off the CR that the line discipline adds to
//   LF), in any combination of a vertical and a horizontal part; each table comes from a
//   shortest-path search over single steps.
// - A colour change is one SGR sequence with the fewest parameters: the ones that change
//   (30-37/90-97 and 40-47/100-107 for the 16 colours, 38;5;n and 48;5;n for the others,
//   39/49 for the defaults, 1/22, 4/24, 5/25, 7/27), or a reset (an empty first
//   parameter) followed by what the new colour needs.
// - A run of blanks in the current background may be erased instead (ECH, or EL to the
//   end of the row); the cursor stays where the erase began. Before anything else the
//   whole screen may be cleared (ED 2) in the background of any colour used without
//   reverse video, the terminal's default among them (which leaves a centred screen's
//   margins done).
// - On a fresh terminal a program starts from its default colour with the cursor at the
//   top left. On a screen the program drew itself it may have left the colour wherever
//   suits the next change best, so that is free there; the cursor starts where the
//   terminal has it (hidden or not), as the program left it. After
//   a resize the program cannot know what the terminal kept, so every cell counts as
//   differing, and the cursor is unknown: the first move must address it. Changing to
//   or from the alternate screen (DECSET 47) or the cursor's visibility (DECTCEM) costs
//   its sequence; a visible cursor must end where the screen has it, and so must a hidden
//   one that rests on what the screen asks about (the program's list).
// - Two orders of sending are searched, with and without each clear, and the shorter
//   kept. In screen order: dynamic programming over the cells with the current colour as
//   state, the colour changing as often as the cells do. One colour after another: each
//   colour's cells in screen order with one change of colour for all of them, the
//   cursor running on over cells that a later colour will write anyway; dynamic
//   programming within each colour, and an order of colours found from the cheapest
//   changes on, improved by moving one colour elsewhere while that helps.
//
// The bench plays the bytes found on a terminal emulator holding the screen before, so
// the figure is always one that a program can reach. It is the least found, not the
// least there is: other orders, or other sequences (REP, scrolling, inserting or
// deleting characters), can now and then save a few bytes more. The bench therefore also
// sets every program's bytes beside the limit for the same change of its own screen,
// and prints no limit where a program did better than the search. An animation such as
// the closing drawing sends its pictures one after another, where the limit counts only
// the change to the last.

#include "terminal_limit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <stdexcept>
#include <string>

#include <vterm.h>

#include "text/cp866.h"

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

// What a cell shows: reverse video over two colours is the two swapped.
ScreenCell Seen(ScreenCell c) {
  if (c.reverse && !c.fg.isDefault && !c.bg.isDefault) {
    std::swap(c.fg, c.bg);
    c.reverse = false;
  }
  return c;
}

bool LooksSame(const ScreenCell& a, const ScreenCell& b) {
  const ScreenCell sa = Seen(a), sb = Seen(b);
  if (LooseBlank(sa) && LooseBlank(sb)) return SameColor(sa.bg, sb.bg);
  return a.text == b.text && SamePen(sa, sb);
}

std::string ColorParam(const Color& c, bool background) {
  const char* layer = background ? "4" : "3";
  if (c.isDefault) return std::string(layer) + "9";
  if (c.index >= 0 && c.index < 8) return std::string(layer) + std::to_string(c.index);
  if (c.index >= 8 && c.index < 16) return (background ? "10" : "9") + std::to_string(c.index - 8);
  if (c.index >= 16) return std::string(layer) + "8;5;" + std::to_string(c.index);
  return std::string(layer) + "8;2;" + std::to_string(c.red) + ";" + std::to_string(c.green) + ";" +
         std::to_string(c.blue);
}

std::string Sgr(const ScreenCell& from, const ScreenCell& to) {
  if (SamePen(from, to)) return {};
  auto join = [](const std::vector<std::string>& params, bool reset) {
    std::string out = "\x1b[";
    if (reset && !params.empty()) out += ";";  // the empty first parameter resets
    for (std::size_t i = 0; i < params.size(); ++i) out += (i ? ";" : "") + params[i];
    return out + "m";
  };
  std::vector<std::string> changes;
  if (!SameColor(from.fg, to.fg)) changes.push_back(ColorParam(to.fg, false));
  if (!SameColor(from.bg, to.bg)) changes.push_back(ColorParam(to.bg, true));
  if (from.bold != to.bold) changes.push_back(to.bold ? "1" : "22");
  if (from.underline != to.underline) changes.push_back(to.underline ? "4" : "24");
  if (from.blink != to.blink) changes.push_back(to.blink ? "5" : "25");
  if (from.reverse != to.reverse) changes.push_back(to.reverse ? "7" : "27");
  std::vector<std::string> fresh;
  if (!to.fg.isDefault) fresh.push_back(ColorParam(to.fg, false));
  if (!to.bg.isDefault) fresh.push_back(ColorParam(to.bg, true));
  if (to.bold) fresh.push_back("1");
  if (to.underline) fresh.push_back("4");
  if (to.blink) fresh.push_back("5");
  if (to.reverse) fresh.push_back("7");
  const std::string a = join(changes, false), b = join(fresh, true);
  return a.size() <= b.size() ? a : b;
}

std::string Csi(int n, char final) { return "\x1b[" + (n > 1 ? std::to_string(n) : std::string()) + final; }

// Shortest sequences between any two places along one axis, from single steps.
std::vector<std::string> AxisTable(int size, bool horizontal) {
  std::vector<std::string> table(static_cast<std::size_t>(size * size));
  for (int source = 0; source < size; ++source) {
    const std::size_t n = static_cast<std::size_t>(size);
    std::vector<std::size_t> dist(n, SIZE_MAX);
    std::vector<int> parent(n, -1);
    std::vector<std::string> step(n);
    using Item = std::pair<std::size_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    dist[static_cast<std::size_t>(source)] = 0;
    queue.push({0, source});
    while (!queue.empty()) {
      const auto [d, at] = queue.top();
      queue.pop();
      if (d > dist[static_cast<std::size_t>(at)]) continue;
      auto relax = [&](int to, std::string bytes) {
        if (to < 0 || to >= size || to == at) return;
        const std::size_t t = static_cast<std::size_t>(to);
        if (d + bytes.size() < dist[t]) {
          dist[t] = d + bytes.size();
          parent[t] = at;
          step[t] = std::move(bytes);
          queue.push({dist[t], to});
        }
      };
      for (int to = 0; to < size; ++to) {
        relax(to, Csi(std::abs(to - at), horizontal ? (to > at ? 'C' : 'D') : (to > at ? 'B' : 'A')));
        relax(to, Csi(to + 1, horizontal ? 'G' : 'd'));
      }
      if (horizontal) {
        relax(at - 1, "\b");
        relax(0, "\r");
        // Tab stops every 8 columns, the last column as the last stop.
        int stop = at;
        for (int k = 1; stop < size - 1; ++k) {
          stop = std::min((stop / 8 + 1) * 8, size - 1);
          relax(stop, k == 1 ? std::string("\t") : Csi(k, 'I'));
        }
        stop = at;
        for (int k = 1; stop > 0; ++k) {
          stop = (stop - 1) / 8 * 8;
          relax(stop, Csi(k, 'Z'));
        }
      } else {
        relax(at + 1, "\n");
        relax(at - 1, "\x1bM");
      }
    }
    for (int to = 0; to < size; ++to) {
      std::string path;
      for (int at = to; at != source; at = parent[static_cast<std::size_t>(at)]) path = step[static_cast<std::size_t>(at)] + path;
      table[static_cast<std::size_t>(source * size + to)] = path;
    }
  }
  return table;
}

class Limit {
 public:
  Limit(const Snapshot& before, const Snapshot& after)
      : before_(before), after_(after), rows_(after.rows), cols_(after.cols), cells_(after.rows * after.cols) {
    horizontal_ = AxisTable(cols_, true);
    vertical_ = AxisTable(rows_, false);
    for (const std::string& m : horizontal_) horizontalCost_.push_back(static_cast<int>(m.size()));
    for (const std::string& m : vertical_) verticalCost_.push_back(static_cast<int>(m.size()));
    pens_.push_back(before.pen);
    pens_.back().text.clear();
    for (const ScreenCell& c : after.cells) {
      // Each pen, and its twin in reverse video where it has two colours of its own.
      ScreenCell twin = c;
      twin.text.clear();
      std::swap(twin.fg, twin.bg);
      twin.reverse = !twin.reverse;
      const bool hasTwin = !c.fg.isDefault && !c.bg.isDefault;
      for (const ScreenCell* pen : {&c, hasTwin ? static_cast<const ScreenCell*>(&twin) : nullptr}) {
        if (pen == nullptr) continue;
        if (std::none_of(pens_.begin(), pens_.end(), [pen](const ScreenCell& p) { return SamePen(p, *pen); })) {
          pens_.push_back(*pen);
          pens_.back().text.clear();
        }
      }
    }
    const std::size_t n = pens_.size();
    sgr_.resize(n * n);
    for (std::size_t s = 0; s < n; ++s) {
      for (std::size_t t = 0; t < n; ++t) sgr_[s * n + t] = Sgr(pens_[s], pens_[t]);
    }
    compatible_.resize(static_cast<std::size_t>(cells_));
    for (int i = 0; i < cells_; ++i) {
      const ScreenCell& c = after.cells[static_cast<std::size_t>(i)];
      for (std::size_t t = 0; t < n; ++t) {
        const ScreenCell sp = Seen(pens_[t]), sc = Seen(c);
        const bool fits = LooseBlank(sc) ? SameColor(sp.bg, sc.bg) && !sp.underline && !sp.reverse : SamePen(sp, sc);
        if (fits) compatible_[static_cast<std::size_t>(i)].push_back(static_cast<int>(t));
      }
    }
    unknown_ = before.unknown || before.rows != rows_ || before.cols != cols_;
    freePen_ = before.leftByProgram;
    cursor_ = unknown_ ? kNowhere : Cell(before.cursor.row - 1, before.cursor.col - 1);
    if (before.altScreen != after.altScreen) modes_ += after.altScreen ? "\x1b[?47h" : "\x1b[?47l";
    if (before.cursorVisible != after.cursorVisible) modes_ += after.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
  }

  // The shortest sequence found, modes first.
  LimitPlan Solve() {
    // What is to be sent with no clear first (-1), or after clearing the whole screen in
    // the background of pen t.
    auto needFor = [this](int t) {
      std::vector<char> need(static_cast<std::size_t>(cells_));
      ScreenCell blank;
      blank.text = " ";
      if (t >= 0) blank.bg = pens_[static_cast<std::size_t>(t)].bg;
      for (int i = 0; i < cells_; ++i) {
        const ScreenCell& a = after_.cells[static_cast<std::size_t>(i)];
        need[static_cast<std::size_t>(i)] =
            !a.text.empty() && (t >= 0 ? !LooksSame(blank, a)
                                       : unknown_ || !LooksSame(before_.cells[static_cast<std::size_t>(i)], a));
      }
      return need;
    };
    Path best = Run(needFor(-1), 0, "");
    std::vector<std::pair<std::size_t, int>> grouped;  // the bytes one colour after another, by start
    for (int t = -1; t < static_cast<int>(pens_.size()); ++t) {
      // A clear under reverse video fills in colours that differ from one terminal to the
      // next (libvterm keeps the reverse): never counted on.
      if (t >= 0 && pens_[static_cast<std::size_t>(t)].reverse) continue;
      const std::vector<char> need = needFor(t);
      if (t >= 0) {
        Path cleared = Run(need, t, (freePen_ ? std::string() : sgr_[static_cast<std::size_t>(t)]) + "\x1b[2J");
        if (cleared.bytes.size() < best.bytes.size()) best = std::move(cleared);
      }
      Path g = Grouped(need, std::max(t, 0), t >= 0, false);
      grouped.push_back({g.bytes.size(), t});
      if (g.bytes.size() < best.bytes.size()) best = std::move(g);
    }
    // The order of colours searched further for the two best starts.
    std::sort(grouped.begin(), grouped.end());
    for (std::size_t k = 0; k < grouped.size() && k < 2; ++k) {
      const int t = grouped[k].second;
      Path g = Grouped(needFor(t), std::max(t, 0), t >= 0, true);
      if (g.bytes.size() < best.bytes.size()) best = std::move(g);
    }
    LimitPlan plan;
    plan.bytes = modes_ + best.bytes;
    plan.start = before_;
    plan.start.pen = pens_[static_cast<std::size_t>(best.startPen)];
    if (best.startCursor >= 0) plan.start.cursor = test::Position{Row(best.startCursor) + 1, Col(best.startCursor) + 1};
    return plan;
  }

 private:
  // How a state was reached: from state `parent`, optionally erasing `erase` from the
  // cursor, moving from `from` to cell `cell` and writing it in pen `pen`.
  struct Step {
    int parent = -1;
    std::string erase;
    int from = -1;  // kNoMove: on from the last cell written
    int cell = -1;  // -1: the end (no cell written)
    int pen = 0;
  };

  static constexpr int kNoMove = -1;
  static constexpr int kNowhere = -2;   // a cursor the program cannot know
  static constexpr int kAnywhere = -3;  // a cursor the program may have left where it likes

  struct Path {
    std::string bytes;
    int startPen = 0;
    int startCursor = -1;
  };

  int Cell(int row, int col) const { return row * cols_ + col; }
  int Row(int cell) const { return cell / cols_; }
  int Col(int cell) const { return cell % cols_; }

  enum class MoveKind { kAxes, kAddress, kNextLine };
  std::pair<int, MoveKind> PlanMove(int from, int to) const {
    const int r2 = Row(to), c2 = Col(to);
    const int address = 3 + (r2 > 0 ? Digits(r2 + 1) : 0) + (c2 > 0 ? 1 + Digits(c2 + 1) : 0);
    if (from == kAnywhere) return {0, MoveKind::kAxes};
    if (from < 0) return {address, MoveKind::kAddress};  // from nowhere known
    const int r1 = Row(from), c1 = Col(from);
    std::pair<int, MoveKind> best{verticalCost_[static_cast<std::size_t>(r1 * rows_ + r2)] +
                                      horizontalCost_[static_cast<std::size_t>(c1 * cols_ + c2)],
                                  MoveKind::kAxes};
    if (address < best.first) best = {address, MoveKind::kAddress};
    if (r1 != r2) {
      const int next = CsiCost(std::abs(r2 - r1)) + horizontalCost_[static_cast<std::size_t>(c2)];
      if (next < best.first) best = {next, MoveKind::kNextLine};
    }
    return best;
  }
  int MoveCost(int from, int to) const { return PlanMove(from, to).first; }
  std::string MoveBytes(int from, int to) const {
    if (from == kAnywhere) return {};
    const int r2 = Row(to), c2 = Col(to);
    const int r1 = from < 0 ? 0 : Row(from), c1 = from < 0 ? 0 : Col(from);
    switch (PlanMove(from, to).second) {
      case MoveKind::kAxes:
        return vertical_[static_cast<std::size_t>(r1 * rows_ + r2)] + horizontal_[static_cast<std::size_t>(c1 * cols_ + c2)];
      case MoveKind::kAddress:
        return "\x1b[" + (r2 > 0 ? std::to_string(r2 + 1) : std::string()) +
               (c2 > 0 ? ";" + std::to_string(c2 + 1) : std::string()) + "H";
      case MoveKind::kNextLine:
        return Csi(std::abs(r2 - r1), r2 > r1 ? 'E' : 'F') + horizontal_[static_cast<std::size_t>(c2)];
    }
    return {};
  }

  int EndTarget() const {
    return after_.cursorVisible || after_.cursorRests ? Cell(after_.cursor.row - 1, after_.cursor.col - 1) : -1;
  }
  int EndCost(int cursor) const { return EndTarget() < 0 ? 0 : MoveCost(cursor, EndTarget()); }

  int Bytes(int cell) const { return static_cast<int>(after_.cells[static_cast<std::size_t>(cell)].text.size()); }

  bool Erasable(int cell, int pen) const {
    const ScreenCell& c = after_.cells[static_cast<std::size_t>(cell)];
    const ScreenCell& p = pens_[static_cast<std::size_t>(pen)];
    // Erased cells take the background, never reverse video.
    return LooseBlank(Seen(c)) && SameColor(p.bg, Seen(c).bg) && !p.reverse;
  }

  // State (k, pen): every differing cell up to k sent, the last one written being k, in
  // `pen`. k = -1 is the start, before anything is written.
  // With a free pen every pen is a start; the pen given is the one a clear has set.
  Path Run(const std::vector<char>& need, int startPen, const std::string& start) {
    const int pens = static_cast<int>(pens_.size());
    std::vector<int> next(static_cast<std::size_t>(cells_) + 1, cells_);
    for (int i = cells_ - 1; i >= 0; --i) {
      next[static_cast<std::size_t>(i)] = need[static_cast<std::size_t>(i)] ? i : next[static_cast<std::size_t>(i) + 1];
    }
    const std::size_t states = static_cast<std::size_t>((cells_ + 1) * pens);
    std::vector<std::int64_t> cost(states, kInfinity);
    std::vector<Step> how(states);
    auto index = [pens](int k, int pen) { return static_cast<std::size_t>((k + 1) * pens + pen); };
    for (int pen = 0; pen < pens; ++pen) {
      if (pen == startPen || (freePen_ && start.empty())) cost[index(-1, pen)] = static_cast<std::int64_t>(start.size());
    }
    std::int64_t answer = kInfinity;
    Step last;

    auto write = [&](std::size_t parent, int j, int pen, std::int64_t base, const std::string& erase, int from) {
      if (Bytes(j) == 0) return;
      for (int t : compatible_[static_cast<std::size_t>(j)]) {
        const std::int64_t c = base + static_cast<std::int64_t>(sgr_[static_cast<std::size_t>(pen * pens + t)].size()) + Bytes(j);
        if (c < cost[index(j, t)]) {
          cost[index(j, t)] = c;
          how[index(j, t)] = Step{static_cast<int>(parent), erase, from, j, t};
        }
      }
    };
    // Jumps from `cursor` to the next differing cell after `done`, or to one of the few
    // cells just before it on its row (written again where that beats a longer move).
    auto jump = [&](std::size_t parent, int done, int cursor, int pen, std::int64_t base, const std::string& erase) {
      const int n = next[static_cast<std::size_t>(done + 1)];
      if (n == cells_) {
        const std::int64_t c = base + EndCost(cursor);
        if (c < answer) {
          answer = c;
          last = Step{static_cast<int>(parent), erase, cursor, -1, pen};
        }
        return;
      }
      for (int j = std::max({done + 1, n - 8, Row(n) * cols_}); j <= n; ++j) {
        write(parent, j, pen, base + MoveCost(cursor, j), erase, cursor);
      }
    };

    for (int k = -1; k < cells_; ++k) {
      for (int pen = 0; pen < pens; ++pen) {
        const std::size_t here = index(k, pen);
        const std::int64_t base = cost[here];
        if (base >= kInfinity) continue;
        const int cursor = k < 0 ? cursor_ : (Col(k) == cols_ - 1 ? k : k + 1);
        if (k >= 0 && k + 1 < cells_) write(here, k + 1, pen, base, "", kNoMove);  // on from the last one
        jump(here, k, cursor, pen, base, "");
        // Erase blanks from the cursor: through the end of a stretch of differing cells
        // (ECH), or the whole rest of the row (EL); the cursor stays.
        const int a = k + 1;
        if (a >= cells_ || cursor != a) continue;
        int e = a;
        while (e < cells_ && Row(e) == Row(a) && Erasable(e, pen)) ++e;  // a .. e-1 erasable
        for (int end = a; end < e; ++end) {
          const bool stretchEnds = need[static_cast<std::size_t>(end)] && (end + 1 >= e || !need[static_cast<std::size_t>(end + 1)]);
          const bool rowEnd = end == e - 1 && Col(end) == cols_ - 1;
          if (!stretchEnds && !rowEnd) continue;
          const std::string erase = rowEnd ? std::string("\x1b[K") : Csi(end - a + 1, 'X');
          jump(here, end, a, pen, base + static_cast<std::int64_t>(erase.size()), erase);
        }
      }
    }
    if (answer >= kInfinity) throw std::logic_error("no way to draw the screen");

    // Back from the end, each step's bytes.
    std::vector<const Step*> steps;
    for (const Step* s = &last;; s = &how[static_cast<std::size_t>(s->parent)]) {
      steps.push_back(s);
      if (s->parent < pens) break;  // a start state
    }
    Path path;
    path.startPen = steps.back()->parent;
    std::string out = start;
    int pen = path.startPen;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const Step& s = **it;
      out += s.erase;
      const int target = s.cell >= 0 ? s.cell : EndTarget();
      if (s.from == kAnywhere && path.startCursor < 0) path.startCursor = target;
      if (s.from != kNoMove && target >= 0) out += MoveBytes(s.from, target);
      if (s.cell >= 0) {
        out += sgr_[static_cast<std::size_t>(pen * pens + s.pen)];
        out += after_.cells[static_cast<std::size_t>(s.cell)].text;
        pen = s.pen;
      }
    }
    if (static_cast<std::int64_t>(out.size()) != answer) throw std::logic_error("the limit's bytes do not add up");
    path.bytes = std::move(out);
    return path;
  }

  // ---- one colour after another ----
  //
  // The cells to send are split among the pens (each cell its own pen; a blank one may go
  // with a neighbour of the same background), and the pens are sent one after another,
  // each pen's cells in screen order: one colour change per pen, at the price of longer
  // cursor moves. Within a pen's turn the cursor may also run on over cells that a later
  // turn will write anyway (a blank in one byte), over cells that already show what they
  // should in this pen (sent again), or erase over either kind.

  enum CellRole : char { kFinal, kNow, kLater };

  // A step within one pen's turn, to rebuild its bytes.
  struct PassStep {
    int parent = -1;  // state index, or -1 from the turn's start
    enum Kind : char { kWrite, kJump, kEraseJump, kEraseEnd } kind = kWrite;
    int from = 0;     // cursor before the move
    int to = 0;       // the cell moved to (or written)
    int erase = 0;    // cells erased (ECH), or -1 for the rest of the row (EL)
  };

  struct PassResult {
    std::int64_t cost = kInfinity;
    int end = 0;     // where the cursor is left
    int first = -1;  // the first cell moved to from a cursor left anywhere
    std::string bytes;
  };

  // State index: position x (the next character written lands on cell x) and whether the
  // terminal waits to wrap (x at the start of a row, reached by writing the row before).
  std::size_t PassIndex(int x, bool pending) const { return static_cast<std::size_t>(x) * 2 + (pending ? 1 : 0); }
  int Physical(int x, bool pending) const { return pending ? x - 1 : x; }

  PassResult Pass(int pen, const std::vector<char>& role, const std::vector<int>& now, int start, bool keepBytes) {
    PassResult result;
    const std::size_t states = static_cast<std::size_t>(cells_ + 1) * 2;
    if (passCost_.size() != states) passCost_.assign(states, kInfinity);
    passHow_.resize(states);
    // Only the stretch from a little before this turn's first cell to just after its last
    // can be reached (writing on past the last one only costs more).
    int lo = std::max(Row(now.front()) * cols_, now.front() - 8);
    if (start >= 0 && start < lo) lo = start;
    const int hi = std::min(cells_, now.back() + 1);
    std::fill(passCost_.begin() + static_cast<std::ptrdiff_t>(PassIndex(lo, false)),
              passCost_.begin() + static_cast<std::ptrdiff_t>(PassIndex(hi, true)) + 1, kInfinity);
    auto writeCost = [&](int i) -> int {
      const std::size_t u = static_cast<std::size_t>(i);
      if (Bytes(i) == 0) return -1;
      if (role[u] == kLater) return 1;
      const auto& fits = compatible_[u];
      if (std::find(fits.begin(), fits.end(), pen) != fits.end()) return Bytes(i);
      return -1;  // written in this pen it would show wrong
    };
    auto eraseOk = [&](int i) { return role[static_cast<std::size_t>(i)] == kLater || Erasable(i, pen); };
    auto nextNow = [&](int x) {
      const auto it = std::lower_bound(now.begin(), now.end(), x);
      return it == now.end() ? cells_ : *it;
    };
    std::int64_t bestEnd = kInfinity;
    PassStep endStep;
    int endCursor = 0;
    auto relax = [&](std::size_t to, std::int64_t c, const PassStep& how) {
      if (c < passCost_[to]) {
        passCost_[to] = c;
        passHow_[to] = how;
      }
    };
    // From the cursor at `cursor`, with every cell before `done` sent: on to the next
    // cell of this turn, or to a few cells before it on its row (run over).
    auto jump = [&](int parent, int cursor, int done, std::int64_t base, PassStep how) {
      const int n = nextNow(done);
      if (n == cells_) {
        if (base < bestEnd) {
          bestEnd = base;
          how.parent = parent;
          endStep = how;
          endCursor = cursor;
        }
        return;
      }
      for (int j = std::max({done, n - 8, Row(n) * cols_}); j <= n; ++j) {
        if (j == cursor) continue;
        how.parent = parent;
        how.from = cursor;
        how.to = j;
        relax(PassIndex(j, false), base + MoveCost(cursor, j), how);
      }
    };
    jump(-1, start, 0, 0, PassStep{-1, PassStep::kJump});
    if (start >= 0 && start <= cells_ && start < cells_) {
      // Already where the first cell may be written.
      if (nextNow(0) >= start) relax(PassIndex(start, false), 0, PassStep{-1, PassStep::kJump, start, start});
    }
    for (int x = lo; x <= hi; ++x) {
      for (int pending = 0; pending < 2; ++pending) {
        const std::size_t here = PassIndex(x, pending != 0);
        const std::int64_t base = passCost_[here];
        if (base >= kInfinity) continue;
        const int cursor = Physical(x, pending != 0);
        const int n = nextNow(x);
        if (n == cells_) {
          if (base < bestEnd) {
            bestEnd = base;
            endStep = PassStep{static_cast<int>(here), PassStep::kJump, cursor, cursor};
            endCursor = cursor;
          }
          continue;
        }
        if (x < cells_) {
          const int w = writeCost(x);
          if (w >= 0 && x + 1 < cells_) {
            const bool wraps = Col(x) == cols_ - 1;
            relax(PassIndex(x + 1, wraps), base + w, PassStep{static_cast<int>(here), PassStep::kWrite, cursor, x});
          } else if (w >= 0 && x + 1 == cells_) {
            // The last cell of the screen: the cursor waits on it.
            relax(PassIndex(cells_, true), base + w, PassStep{static_cast<int>(here), PassStep::kWrite, cursor, x});
          }
        }
        jump(static_cast<int>(here), cursor, x, base, PassStep{-1, PassStep::kJump});
        if (pending || x >= cells_) continue;
        // Erase from the cursor: to the end of a stretch of this turn's cells, or the row.
        int e = x;
        while (e < cells_ && Row(e) == Row(x) && eraseOk(e)) ++e;
        for (int end = x; end < e; ++end) {
          const bool mine = role[static_cast<std::size_t>(end)] == kNow;
          const bool stretchEnds = mine && (end + 1 >= e || role[static_cast<std::size_t>(end + 1)] != kNow);
          const bool rowEnd = end == e - 1 && Col(end) == cols_ - 1;
          if (!stretchEnds && !rowEnd) continue;
          const int count = rowEnd ? -1 : end - x + 1;
          const std::int64_t c = base + (rowEnd ? 3 : CsiCost(end - x + 1));
          PassStep how{static_cast<int>(here), PassStep::kEraseJump, x, x, count};
          jump(static_cast<int>(here), x, end + 1, c, how);
        }
      }
    }
    if (bestEnd >= kInfinity) return result;
    result.cost = bestEnd;
    result.end = endCursor;
    if (!keepBytes) return result;
    std::vector<PassStep> steps;
    for (PassStep s = endStep;; s = passHow_[static_cast<std::size_t>(s.parent)]) {
      steps.push_back(s);
      if (s.parent < 0) break;
    }
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const PassStep& s = *it;
      if (s.from == kAnywhere && result.first < 0) result.first = s.to;
      switch (s.kind) {
        case PassStep::kWrite:
          out += role[static_cast<std::size_t>(s.to)] == kLater ? std::string(" ")
                                                                 : after_.cells[static_cast<std::size_t>(s.to)].text;
          break;
        case PassStep::kEraseJump:
          out += s.erase < 0 ? std::string("\x1b[K") : Csi(s.erase, 'X');
          if (s.to != s.from) out += MoveBytes(s.from, s.to);
          break;
        default:
          if (s.to != s.from) out += MoveBytes(s.from, s.to);
      }
    }
    result.bytes = std::move(out);
    return result;
  }

  // The pens in `order`, each in its turn: the total, and the bytes when asked.
  PassResult Turns(const std::vector<int>& order, const std::vector<char>& need,
                   const std::vector<std::vector<int>>& cellsOf, int startPen, bool penFree, int startCursor,
                   bool keepBytes, int* firstCursor) {
    PassResult total;
    total.cost = 0;
    std::vector<int> rank(pens_.size(), -1);
    for (std::size_t k = 0; k < order.size(); ++k) rank[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    // Every cell to send waits for a later turn until its own comes, and is done after.
    std::vector<char>& role = roles_;
    role.resize(static_cast<std::size_t>(cells_));
    for (int i = 0; i < cells_; ++i) role[static_cast<std::size_t>(i)] = need[static_cast<std::size_t>(i)] ? kLater : kFinal;
    int pen = startPen;
    int cursor = startCursor;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const int turnPen = order[k];
      const std::vector<int>& now = cellsOf[static_cast<std::size_t>(turnPen)];
      for (int i : now) role[static_cast<std::size_t>(i)] = kNow;
      const std::string& change =
          (k == 0 && penFree) ? std::string() : sgr_[static_cast<std::size_t>(pen) * pens_.size() + turnPen];
      PassResult turn = Pass(turnPen, role, now, cursor, keepBytes);
      for (int i : now) role[static_cast<std::size_t>(i)] = kFinal;
      if (turn.cost >= kInfinity) return PassResult{};
      if (k == 0 && firstCursor != nullptr) *firstCursor = turn.first;
      total.cost += static_cast<std::int64_t>(change.size()) + turn.cost;
      if (keepBytes) total.bytes += change + turn.bytes;
      pen = turnPen;
      cursor = turn.end;
    }
    const int target = EndTarget();
    if (target >= 0) {
      total.cost += MoveCost(cursor, target);
      if (keepBytes) total.bytes += MoveBytes(cursor, target);
    }
    total.end = pen;
    return total;
  }

  // The best order of pens found: from the writer's own (the current pen first, then the
  // cheapest change on), improved by moving one pen elsewhere in the order while that helps.
  Path Grouped(const std::vector<char>& need, int clearPen, bool clear, bool improve) {
    // Each cell to send goes with its own pen.
    std::vector<std::vector<int>> cellsOf(pens_.size());  // in screen order
    for (int i = 0; i < cells_; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      if (!need[u]) continue;
      const ScreenCell& c = after_.cells[u];
      std::size_t own = 0;
      while (!SamePen(pens_[own], c)) ++own;
      cellsOf[own].push_back(i);
    }
    std::vector<int> pensUsed;
    for (std::size_t t = 0; t < pens_.size(); ++t)
      if (!cellsOf[t].empty()) pensUsed.push_back(static_cast<int>(t));
    Path path;
    const bool penFree = freePen_;
    const int startPen = clear ? clearPen : 0;
    const int startCursor = cursor_;
    std::string lead;
    if (clear) lead = (freePen_ ? std::string() : sgr_[static_cast<std::size_t>(clearPen)]) + "\x1b[2J";
    const bool firstFree = penFree && !clear;
    if (pensUsed.empty()) {
      path.bytes = lead;
      path.startPen = startPen;
      return path;
    }
    // The writer's order.
    std::vector<int> order;
    {
      std::vector<int> left = pensUsed;
      int pen = startPen;
      while (!left.empty()) {
        std::size_t pick = 0;
        for (std::size_t k = 0; k < left.size(); ++k) {
          const auto cost = [&](int t) { return sgr_[static_cast<std::size_t>(pen) * pens_.size() + t].size(); };
          if (cost(left[k]) < cost(left[pick])) pick = k;
        }
        order.push_back(left[pick]);
        pen = left[pick];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
      }
    }
    auto evaluate = [&](const std::vector<int>& o) {
      return Turns(o, need, cellsOf, startPen, firstFree, startCursor, false, nullptr).cost;
    };
    std::int64_t best = evaluate(order);
    for (int round = 0, better = improve ? 1 : 0; better && round < 4; ++round) {
      better = 0;
      for (std::size_t a = 0; a < order.size(); ++a) {
        for (std::size_t b = 0; b < order.size(); ++b) {
          if (a == b) continue;
          std::vector<int> tried = order;
          const int moved = tried[a];
          tried.erase(tried.begin() + static_cast<std::ptrdiff_t>(a));
          tried.insert(tried.begin() + static_cast<std::ptrdiff_t>(b), moved);
          const std::int64_t c = evaluate(tried);
          if (c < best) {
            best = c;
            order = std::move(tried);
            better = 1;
          }
        }
      }
    }
    if (best >= kInfinity) {
      path.bytes.assign(static_cast<std::size_t>(cells_) * 64, ' ');  // no way found: never chosen
      return path;
    }
    PassResult turns = Turns(order, need, cellsOf, startPen, firstFree, startCursor, true, &path.startCursor);
    path.bytes = lead + turns.bytes;
    path.startPen = firstFree ? order.front() : startPen;
    if (static_cast<std::int64_t>(turns.bytes.size()) != turns.cost || turns.cost != best) throw std::logic_error("the limit's turns do not add up");
    return path;
  }

  std::vector<std::int64_t> passCost_;
  std::vector<char> roles_;
  std::vector<PassStep> passHow_;

  Snapshot before_;
  const Snapshot& after_;
  int rows_, cols_, cells_;
  bool unknown_ = false;
  int cursor_ = 0;
  bool freePen_ = false;
  std::string modes_;
  std::vector<std::string> horizontal_, vertical_;
  std::vector<int> horizontalCost_, verticalCost_;
  std::vector<ScreenCell> pens_;
  std::vector<std::string> sgr_;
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

LimitPlan LimitSequence(const Snapshot& before, const Snapshot& after) {
  if (after.rows <= 0 || after.cols <= 0) throw std::invalid_argument("LimitSequence: empty screen");
  return Limit(before, after).Solve();
}

namespace {

Color FromVterm(const VTermScreen* screen, VTermColor color, bool background) {
  Color out;
  out.isDefault = background ? VTERM_COLOR_IS_DEFAULT_BG(&color) : VTERM_COLOR_IS_DEFAULT_FG(&color);
  if (VTERM_COLOR_IS_INDEXED(&color) && !out.isDefault) out.index = color.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &color);
  out.red = color.rgb.red;
  out.green = color.rgb.green;
  out.blue = color.rgb.blue;
  return out;
}

}  // namespace

bool CheckLimitSequence(const LimitPlan& plan, const Snapshot& after, std::string& why) {
  const Snapshot& before = plan.start;
  VTerm* vt = vterm_new(after.rows, after.cols);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  auto feed = [vt](const std::string& b) { vterm_input_write(vt, b.data(), b.size()); };
  // The terminal as it was: every cell in its own colour, then the cursor and the pen.
  const bool unknown = before.unknown || before.rows != after.rows || before.cols != after.cols;
  ScreenCell blank;
  blank.fg.isDefault = blank.bg.isDefault = true;
  ScreenCell garbage = blank;  // what an unknown screen might hold
  garbage.text = "#";
  garbage.fg = Color{false, 1};
  garbage.bg = Color{false, 2};
  for (int r = 0; r < after.rows; ++r) {
    feed("\x1b[" + std::to_string(r + 1) + "H");
    for (int c = 0; c < after.cols; ++c) {
      const ScreenCell& cell = unknown ? garbage : before.cells[static_cast<std::size_t>(r * after.cols + c)];
      feed("\x1b[m" + Sgr(blank, cell) + (cell.text.empty() ? std::string(" ") : cell.text));
    }
  }
  if (!unknown) feed("\x1b[" + std::to_string(before.cursor.row) + ";" + std::to_string(before.cursor.col) + "H");
  feed("\x1b[m" + Sgr(blank, before.pen));
  if (!before.cursorVisible) feed("\x1b[?25l");
  feed(plan.bytes);
  why.clear();
  for (int r = 0; r < after.rows && why.empty(); ++r) {
    for (int c = 0; c < after.cols && why.empty(); ++c) {
      VTermScreenCell v{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &v);
      ScreenCell got;
      got.text.clear();
      if (v.chars[0] == 0) got.text = " ";
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && v.chars[i] != 0 && v.chars[i] != static_cast<std::uint32_t>(-1); ++i) {
        AppendUtf8(got.text, v.chars[i]);
      }
      got.fg = FromVterm(screen, v.fg, false);
      got.bg = FromVterm(screen, v.bg, true);
      got.bold = v.attrs.bold;
      got.underline = v.attrs.underline;
      got.blink = v.attrs.blink;
      got.reverse = v.attrs.reverse;
      const ScreenCell& want = after.cells[static_cast<std::size_t>(r * after.cols + c)];
      if (!want.text.empty() && !LooksSame(got, want)) {
        why = "cell " + std::to_string(r + 1) + "," + std::to_string(c + 1) + " shows \"" + got.text + "\" not \"" +
              want.text + "\"";
      }
    }
  }
  if (why.empty() && (after.cursorVisible || after.cursorRests)) {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    if (pos.row + 1 != after.cursor.row || pos.col + 1 != after.cursor.col) why = "the cursor ends elsewhere";
  }
  vterm_free(vt);
  return why.empty();
}

}  // namespace vand::bench
