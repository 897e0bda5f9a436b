#include "platform/tty/screen_writer.h"

#include <ncurses.h>
#include <term.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "text/cp866.h"

namespace vand {

namespace {

// Padding ("$<5>") is for terminals of another age; nothing here waits on a baud rate.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(s);
}

std::string Expand(const std::string& cap, int a) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a);
  return s ? std::string(s) : std::string();
}

std::string Expand(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The parameters of a select-graphic-rendition sequence ("\e[...m"), if s is exactly one.
std::optional<std::string> SgrParameters(const std::string& s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return std::nullopt;
  std::string params = s.substr(2, s.size() - 3);
  for (char ch : params)
    if (!(ch >= '0' && ch <= '9') && ch != ';' && ch != ':') return std::nullopt;
  return params.empty() ? std::string("0") : params;
}

// Appends a capability to a colour change, folding one rendition sequence into the one
// before it, so that a change of foreground and background is one sequence.
void AppendRendition(std::string& out, std::string& lastParams, const std::string& piece) {
  if (piece.empty()) return;
  const auto params = SgrParameters(piece);
  if (params && !lastParams.empty() && out.size() >= 1 && out.back() == 'm') {
    out.pop_back();
    out += ';';
    out += *params;
    out += 'm';
    lastParams += ';' + *params;
    return;
  }
  // A reset that ends in a rendition sequence ("\e(B\e[m") takes the colours after it
  // into that sequence.
  if (params && lastParams.empty() && out.ends_with("\033[m")) {
    out.pop_back();
    out += "0;" + *params + 'm';
    lastParams = "0;" + *params;
    return;
  }
  out += piece;
  lastParams = params ? *params : std::string();
}

bool IsBlank(const ShownCell& c) { return c.ch == U' '; }

// An update of fewer cells than four rows is a small one (see Incremental).
constexpr int kSmallUpdateCells = 4 * kColumns;
// At most this many runs of a small update are tried in every order.
constexpr std::size_t kOrderedRuns = 3;

void Shortest(std::optional<std::string>& best, std::optional<std::string> candidate) {
  if (candidate && (!best || candidate->size() < best->size())) best = std::move(candidate);
}

}  // namespace

TermCaps CapsOfCurrentTerminal() {
  TermCaps c;
  c.cup = Capability("cup");
  c.clear = Capability("clear");
  c.home = Capability("home");
  c.cr = Capability("cr");
  c.hpa = Capability("hpa");
  c.vpa = Capability("vpa");
  c.cuf = Capability("cuf");
  c.cub = Capability("cub");
  c.cud = Capability("cud");
  c.cuu = Capability("cuu");
  c.cuf1 = Capability("cuf1");
  c.cub1 = Capability("cub1");
  c.cud1 = Capability("cud1");
  c.cuu1 = Capability("cuu1");
  c.ech = Capability("ech");
  c.el = Capability("el");
  c.setaf = Capability("setaf");
  c.setab = Capability("setab");
  c.sgr0 = Capability("sgr0");
  c.bold = Capability("bold");
  c.rev = Capability("rev");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.ri = Capability("ri");
  c.tbc = Capability("tbc");
  c.hts = Capability("hts");
  c.ht = Capability("ht");
  c.cbt = Capability("cbt");
  // Standout is reverse video on most terminals; where it is and its end is the one that
  // ends reverse alone (not a reset of everything), that end is used.
  if (!c.rev.empty() && Capability("smso") == c.rev && SgrParameters(Capability("rmso")) == std::string("27"))
    c.exitReverse = Capability("rmso");
  c.backColourErase = tigetflag(const_cast<char*>("bce")) > 0;
  c.autoMargins = tigetflag(const_cast<char*>("am")) > 0;
  c.lateWrap = tigetflag(const_cast<char*>("xenl")) > 0;
  const int colours = tigetnum(const_cast<char*>("colors"));
  c.colours.colours = (c.setaf.empty() || c.setab.empty()) ? 0 : colours;
  c.colours.direct = tigetflag(const_cast<char*>("RGB")) > 0 || colours >= 0x1000000;
  return c;
}

std::string TabStopBytes(const TermCaps& caps, int width) {
  if (caps.tbc.empty() || caps.hts.empty() || caps.cr.empty() || caps.ht.empty() || (caps.cuf.empty() && caps.cuf1.empty()))
    return {};
  std::string out = caps.cr + caps.tbc;
  for (int column = 8; column < width; column += 8) {
    out += caps.cuf.empty() ? Repeat(caps.cuf1, 8) : Expand(caps.cuf, 8);
    out += caps.hts;
  }
  return out + caps.cr;
}

std::string ScreenWriter::TabStopsBack(int width) const {
  if (!tabStopsSet_) return {};
  if (static_cast<int>(tabAt_.size()) != width || caps_.ht.empty()) return TabStopBytes(caps_, width);
  // The writer's stops are all at multiples of 8: from one multiple to the next, a tab
  // where the stop is there already, else a step and a stop set.
  std::string out = caps_.cr, pending;
  for (int column = 8; column < width; column += 8) {
    if (tabAt_[static_cast<std::size_t>(column)]) {
      pending += caps_.ht;
      continue;
    }
    std::optional<std::string> step = Steps(8, true);
    if (!caps_.hpa.empty()) Shortest(step, Expanded(Param::Hpa, column));
    if (!step) return TabStopBytes(caps_, width);
    out += std::exchange(pending, std::string()) + *step + caps_.hts;
  }
  return out.size() == caps_.cr.size() ? std::string() : out + caps_.cr;
}

ScreenWriter::ScreenWriter(TermCaps caps, ColourPlan plan)
    : caps_(std::move(caps)), plan_(plan) {
  if (caps_.tabStops > 0) {
    tabAt_.assign(static_cast<std::size_t>(caps_.tabStops), false);
    for (int c = 8; c < caps_.tabStops; c += 8) tabAt_[static_cast<std::size_t>(c)] = true;
  }
}

void ScreenWriter::Forget() {
  Resized();
  pen_.known = false;
}

void ScreenWriter::Resized() {
  stopsWeighed_ = false;
  screenKnown_ = false;
  noticeShown_ = false;
  cursorKnown_ = false;
  tabAt_.clear();
}

int ScreenWriter::NextStop(int column) const {
  for (int c = column + 1; c < static_cast<int>(tabAt_.size()); ++c)
    if (tabAt_[static_cast<std::size_t>(c)]) return c;
  return -1;
}

int ScreenWriter::PreviousStop(int column) const {
  for (int c = std::min(column, static_cast<int>(tabAt_.size())) - 1; c > 0; --c)
    if (tabAt_[static_cast<std::size_t>(c)]) return c;
  return 0;  // the left edge, where a back tab stops without a stop before it
}

void ScreenWriter::CursorHidden() { cursorShown_ = 0; }

namespace {

// What a terminal in state `s` shows: reverse video over two known colours is their swap.
SentColour Look(const SentColour& s) {
  if (s.reverse && !s.bold && s.fg >= 0 && s.bg >= 0) return {s.bg, s.fg, false, false};
  return s;
}

// A blank shows only its background: it looks the same in any colours over that
// background. Under reverse video its foreground is what shows.
bool BlankFits(const SentColour& blank, const SentColour& run) {
  const SentColour a = Look(blank), b = Look(run);
  return a.reverse || b.reverse ? a == b : a.bg == b.bg;
}

}  // namespace

bool ScreenWriter::PenShows(const SentColour& look) const { return pen_.known && Look(pen_.colour) == Look(look); }

std::size_t ScreenWriter::PenChangeCost(const SentColour& to) const { return PenStep(to, false).first.size(); }

std::string ScreenWriter::PenChange(const SentColour& to, bool forErase) {
  auto [bytes, state] = PenStep(to, forErase);
  pen_ = {state, true};
  return bytes;
}

std::string ScreenWriter::PenFrom(const SentColour& start, bool startKnown, const SentColour& to) const {
  SentColour from = start;
  const bool reset = !startKnown || (from.bold && !to.bold) || (from.reverse && !to.reverse) ||
                     (to.fg < 0 && from.fg >= 0) || (to.bg < 0 && from.bg >= 0);
  std::string out, lastParams;
  if (reset) {
    AppendRendition(out, lastParams, caps_.sgr0);
    from = SentColour{};
  }
  if (to.bold && !from.bold) AppendRendition(out, lastParams, caps_.bold);
  if (to.reverse && !from.reverse) AppendRendition(out, lastParams, caps_.rev);
  if (to.fg >= 0 && to.fg != from.fg) AppendRendition(out, lastParams, Expanded(Param::Setaf, to.fg));
  if (to.bg >= 0 && to.bg != from.bg) AppendRendition(out, lastParams, Expanded(Param::Setab, to.bg));
  return out;
}

// The cheapest way to the look `to`, and the state the terminal is left in: the colours
// themselves, or (where the look is the swap of the current colours) reverse video turned
// on or off.
std::pair<std::string, SentColour> ScreenWriter::PenStep(const SentColour& to, bool forErase) const {
  if (pen_.known && (forErase ? pen_.colour == to : PenShows(to))) return {std::string(), pen_.colour};
  std::pair<std::string, SentColour> best{PenFrom(pen_.colour, pen_.known, to), to};
  auto consider = [&best](std::string bytes, const SentColour& state) {
    if (bytes.size() < best.first.size()) best = {std::move(bytes), state};
  };
  if (!forErase && !caps_.rev.empty() && !to.reverse && !to.bold && to.fg >= 0 && to.bg >= 0) {
    const SentColour twin{to.bg, to.fg, false, true};
    consider(PenFrom(pen_.colour, pen_.known, twin), twin);
  }
  if (pen_.known && pen_.colour.reverse && !caps_.exitReverse.empty()) {
    SentColour plain = pen_.colour;
    plain.reverse = false;
    std::string bytes, lastParams;
    AppendRendition(bytes, lastParams, caps_.exitReverse);
    const std::string rest = PenFrom(plain, true, to);
    if (!rest.empty()) AppendRendition(bytes, lastParams, rest);
    consider(std::move(bytes), to);
  }
  return best;
}

const std::string& ScreenWriter::Expanded(Param which, int a, int b) const {
  const std::uint64_t key = static_cast<std::uint64_t>(which) << 48 | (static_cast<std::uint64_t>(a) & 0xFFFFFF) << 24 |
                            (static_cast<std::uint64_t>(b) & 0xFFFFFF);
  auto [at, added] = expanded_->try_emplace(key);
  if (added) {
    switch (which) {
      case Param::Cup: at->second = Expand(caps_.cup, a, b); break;
      case Param::Hpa: at->second = Expand(caps_.hpa, a); break;
      case Param::Vpa: at->second = Expand(caps_.vpa, a); break;
      case Param::Cuf: at->second = Expand(caps_.cuf, a); break;
      case Param::Cub: at->second = Expand(caps_.cub, a); break;
      case Param::Cud: at->second = Expand(caps_.cud, a); break;
      case Param::Cuu: at->second = Expand(caps_.cuu, a); break;
      case Param::Ech: at->second = Expand(caps_.ech, a); break;
      case Param::Setaf: at->second = Expand(caps_.setaf, a); break;
      case Param::Setab: at->second = Expand(caps_.setab, a); break;
    }
  }
  return at->second;
}

// n steps of one cell: the one-step capability repeated, or the parameterised one.
std::optional<std::string> ScreenWriter::Steps(int n, bool forward) const {
  if (n == 0) return std::string();
  const std::string& one = forward ? caps_.cuf1 : caps_.cub1;
  const bool many = !(forward ? caps_.cuf : caps_.cub).empty();
  std::optional<std::string> best;
  if (!one.empty()) Shortest(best, Repeat(one, n));
  if (many) Shortest(best, Expanded(forward ? Param::Cuf : Param::Cub, n));
  return best;
}

std::optional<std::string> ScreenWriter::Vertical(int from, int to) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  const int n = std::abs(to - from);
  if (to > from) {
    if (!caps_.cud1.empty() && (caps_.cud1 != "\n" || caps_.lineFeedKeepsColumn)) Shortest(best, Repeat(caps_.cud1, n));
    if (!caps_.cud.empty()) Shortest(best, Expanded(Param::Cud, n));
  } else {
    if (!caps_.cuu1.empty()) Shortest(best, Repeat(caps_.cuu1, n));
    if (!caps_.cuu.empty()) Shortest(best, Expanded(Param::Cuu, n));
    // Reverse index scrolls only from the top row, and the move ends at row 0 at most.
    if (!caps_.ri.empty()) Shortest(best, Repeat(caps_.ri, n));
  }
  if (!caps_.vpa.empty()) Shortest(best, Expanded(Param::Vpa, to));
  return best;
}

std::optional<std::string> ScreenWriter::Horizontal(int row, int from, int to, const ShownScreen& screen) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  const int n = std::abs(to - from);
  // Tab stops where the program set them: a tab (or a back tab) to each stop on the way,
  // then single steps.
  const bool tabs = !tabAt_.empty() && from < static_cast<int>(tabAt_.size()) && to < static_cast<int>(tabAt_.size());
  if (to > from) {
    Shortest(best, Steps(n, true));
    if (tabs && !caps_.ht.empty()) {
      std::string bytes;
      int at = from;
      for (int next = NextStop(at); next >= 0 && next <= to; next = NextStop(at)) at = next, bytes += caps_.ht;
      if (const auto rest = Steps(to - at, true); rest && !bytes.empty()) Shortest(best, bytes + *rest);
    }
    // Sending again the cells in between, where they already show what they should in
    // the current colour, is often the shortest step right.
    const int r = row - top_;
    if (pen_.known && r >= 0 && r < kRows && from >= left_ && to <= left_ + kColumns) {
      std::string cells;
      bool ok = true;
      for (int c = from - left_; c < to - left_ && ok; ++c) {
        const int i = r * kColumns + c;
        ok = valid_[i] && sent_[i] == screen[i] && PenShows(plan_.For(sent_[i].fg, sent_[i].bg));
        if (ok) AppendGlyph(cells, sent_[i].ch == 0 ? U' ' : sent_[i].ch);
      }
      if (ok) Shortest(best, cells);
    }
  } else {
    Shortest(best, Steps(n, false));
    if (tabs && !caps_.cbt.empty()) {
      std::string bytes;
      int at = from;
      while (at > to) at = PreviousStop(at), bytes += caps_.cbt;
      if (const auto rest = Steps(to - at, true)) Shortest(best, bytes + *rest);
    }
  }
  if (!caps_.hpa.empty()) Shortest(best, Expanded(Param::Hpa, to));
  return best;
}

std::string ScreenWriter::MoveTo(int row, int column, const ShownScreen& screen) {
  std::string bytes = Route(cursorKnown_, curRow_, curColumn_, row, column, screen);
  curRow_ = row, curColumn_ = column, cursorKnown_ = true;
  return bytes;
}

std::string ScreenWriter::Route(bool known, int fromRow, int fromColumn, int row, int column,
                                const ShownScreen& screen) const {
  if (known && fromRow == row && fromColumn == column) return {};
  std::optional<std::string> best = Expanded(Param::Cup, row, column);
  // A way is the sum of its steps, and there is none when one of its steps has none.
  auto consider = [&](const std::optional<std::string>& a, const std::optional<std::string>& b,
                      const std::optional<std::string>& c) {
    if (a && b && c) Shortest(best, *a + *b + *c);
  };
  if (known) {
    consider(Vertical(fromRow, row), Horizontal(row, fromColumn, column, screen), std::string());
    if (!caps_.cr.empty()) consider(caps_.cr, Vertical(fromRow, row), Horizontal(row, 0, column, screen));
  }
  if (!caps_.home.empty()) consider(caps_.home, Vertical(0, row), Horizontal(row, 0, column, screen));
  return best ? *best : std::string();
}

void ScreenWriter::AppendGlyph(std::string& out, char32_t ch) const {
  if (caps_.glyphs) {
    caps_.glyphs->Append(out, ch);
  } else {
    AppendUtf8(out, ch);
  }
}

void ScreenWriter::Glyph(std::string& out, const ShownCell& cell, int row, int column) {
  sent_[row * kColumns + column] = cell;
  valid_[row * kColumns + column] = true;
  // A terminal that wraps at once would scroll the whole screen for the last cell of its
  // last row: that one cell is left as it is.
  if (caps_.autoMargins && !caps_.lateWrap && top_ + row == termRows_ - 1 && left_ + column == termColumns_ - 1)
    return;
  AppendGlyph(out, cell.ch == 0 ? U' ' : cell.ch);
  if (left_ + column + 1 >= termColumns_) {
    // At the right edge the terminal keeps the cursor waiting to wrap: where it is now
    // depends on the terminal, so the next move is absolute.
    cursorKnown_ = false;
  } else {
    ++curColumn_;
  }
}

void ScreenWriter::WriteRun(std::string& out, const ShownScreen& screen, int row, int from, int to,
                            std::optional<std::pair<int, int>> next) {
  // Erased cells take the terminal's colours but never its reverse video.
  const bool canErase = !caps_.ech.empty() && caps_.backColourErase && !pen_.colour.reverse;
  for (int c = from; c <= to;) {
    const ShownCell& cell = screen[row * kColumns + c];
    if (canErase && IsBlank(cell)) {
      int end = c;
      while (end + 1 <= to && screen[row * kColumns + end + 1] == cell) ++end;
      const int n = end - c + 1;
      std::string erase = Expanded(Param::Ech, n);
      const bool last = end == to;
      // Blanks to the terminal's right edge: erasing the rest of the line is shorter.
      if (last && left_ + end == termColumns_ - 1 && !caps_.el.empty() && caps_.el.size() < erase.size()) erase = caps_.el;
      std::string after;
      if (!last) {
        const std::optional<std::string> step = Horizontal(top_ + row, left_ + c, left_ + end + 1, screen);
        after = step ? *step : Expanded(Param::Cup, top_ + row, left_ + end + 1);
      }
      std::size_t sendCost = static_cast<std::size_t>(n);
      if (last && next) {
        // Blanks that end the run: the erase leaves the cursor at their start, the blanks
        // sent leave it after them; the way on to the next run counts too.
        const int endColumn = left_ + end + 1;
        const bool endKnown = endColumn < termColumns_;
        sendCost += Route(endKnown, top_ + row, endColumn, next->first, next->second, screen).size();
        after = Route(true, top_ + row, left_ + c, next->first, next->second, screen);
      }
      if (!erase.empty() && erase.size() + after.size() < sendCost) {
        out += erase;
        for (int k = c; k <= end; ++k) {
          sent_[row * kColumns + k] = cell;
          valid_[row * kColumns + k] = true;
        }
        // At the run's end the way on is the next run's move, made there.
        if (!last) out += after;
        curRow_ = top_ + row;
        curColumn_ = left_ + (last ? c : end + 1);
        cursorKnown_ = true;
        c = end + 1;
        continue;
      }
    }
    Glyph(out, cell, row, c);
    ++c;
  }
}

std::string ScreenWriter::Cleared(const ShownScreen& screen) {
  // The clear homes the cursor first on most terminals; where the first cell to send is
  // far from home, the erase of the whole screen alone and an absolute move are shorter
  // (not where nothing follows: the cursor would be left nowhere known). And the clear is
  // made in the foreground of the text most cells show over it, or in the one the terminal
  // has already, whichever leaves the shorter way to the text after.
  const bool clearsWithoutHome = !caps_.home.empty() && caps_.clear == caps_.home + "\033[2J";
  std::optional<ScreenWriter> chosen;
  std::string best;
  for (const bool home : {true, false}) {
    if (!home && !clearsWithoutHome) continue;
    for (const bool keepForeground : {false, true}) {
      if (keepForeground && !(pen_.known && !pen_.colour.reverse && !pen_.colour.bold)) continue;
      ScreenWriter w = *this;
      std::string bytes;
      w.Repaint(bytes, screen, home, keepForeground);
      const std::size_t clearing = bytes.size();
      bytes += w.Incremental(screen);
      if ((!home || keepForeground) && bytes.size() == clearing) continue;
      if (!chosen || bytes.size() < best.size()) best = std::move(bytes), chosen = std::move(w);
    }
  }
  *this = std::move(*chosen);
  return best;
}

void ScreenWriter::Repaint(std::string& out, const ShownScreen& screen, bool home, bool keepForeground) {
  noticeShown_ = false;
  top_ = (termRows_ - kRows) / 2;
  left_ = (termColumns_ - kColumns) / 2;
  // The clear itself paints the commonest blank, so only the other cells are sent.
  std::array<int, 256> count{};
  for (const ShownCell& c : screen)
    if (IsBlank(c)) ++count[(c.fg & 15) << 4 | (c.bg & 7)];
  const int most = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  const ShownCell blank{U' ', static_cast<std::uint8_t>(most >> 4), static_cast<std::uint8_t>(most & 7)};
  const SentColour& blankLook = plan_.For(blank.fg, blank.bg);
  const std::string clear = home ? caps_.clear : caps_.clear.substr(caps_.home.size());
  // An erase takes only the background: the foreground is that of the text most cells show
  // over it, so that the text after needs no change of colour.
  SentColour erasePen = blankLook;
  std::array<int, 256> text{};
  int bestCount = 0;
  for (const ShownCell& c : screen) {
    const SentColour& look = plan_.For(c.fg, c.bg);
    if (IsBlank(c) || look.fg < 0 || look.fg > 255 || look.bg != blankLook.bg || look.reverse ||
        look.bold != blankLook.bold)
      continue;
    if (++text[static_cast<std::size_t>(look.fg)] > bestCount) bestCount = text[static_cast<std::size_t>(look.fg)], erasePen.fg = look.fg;
  }
  if (keepForeground) erasePen.fg = pen_.colour.fg;
  const bool erasesInColour = caps_.backColourErase && !blankLook.reverse;
  if (termRows_ == kRows && termColumns_ == kColumns && erasesInColour) {
    out += PenChange(erasePen, true);
    out += clear;
    sent_.fill(blank);
    valid_.fill(true);
    curRow_ = curColumn_ = 0;
    cursorKnown_ = home;
  } else {
    // Around a centred screen the terminal keeps its own colours, as does a terminal
    // whose clear does not take the current background.
    out += PenChange(SentColour{}, true);
    out += clear;
    valid_.fill(false);
    curRow_ = curColumn_ = 0;
    cursorKnown_ = home;
    if (erasesInColour && !caps_.ech.empty()) {
      // The common blank is laid over the screen's own area row by row, an erase each,
      // instead of run by run among the rest.
      const std::string& erase = Expanded(Param::Ech, kColumns);
      for (int r = 0; r < kRows; ++r) {
        out += MoveTo(top_ + r, left_, screen);
        out += PenChange(erasePen, true);
        out += erase;
        std::fill_n(sent_.begin() + r * kColumns, kColumns, blank);
        std::fill_n(valid_.begin() + r * kColumns, kColumns, true);
      }
    }
  }
  screenKnown_ = true;
}

bool ScreenWriter::RowShown(const ShownScreen& screen, int r) const {
  static constexpr auto kAllValid = [] {
    std::array<bool, kColumns> all{};
    all.fill(true);
    return all;
  }();
  const std::size_t at = static_cast<std::size_t>(r) * kColumns;
  return std::memcmp(valid_.data() + at, kAllValid.data(), sizeof kAllValid) == 0 &&
         std::memcmp(sent_.data() + at, screen.data() + at, kColumns * sizeof(ShownCell)) == 0;
}

int ScreenWriter::ChangedCells(const ShownScreen& screen) const {
  int changed = 0;
  for (int r = 0; r < kRows; ++r) {
    if (RowShown(screen, r)) continue;
    for (int i = r * kColumns; i < (r + 1) * kColumns; ++i) changed += !(valid_[i] && sent_[i] == screen[i]);
  }
  return changed;
}

std::vector<ScreenWriter::Run> ScreenWriter::FindRuns(const ShownScreen& screen) const {
  std::vector<Run> runs;
  for (int r = 0; r < kRows; ++r) {
    if (RowShown(screen, r)) continue;
    for (int c = 0; c < kColumns;) {
      const int i = r * kColumns + c;
      if (valid_[i] && sent_[i] == screen[i]) {
        ++c;
        continue;
      }
      SentColour colour = plan_.For(screen[i].fg, screen[i].bg);
      bool blanksOnly = IsBlank(screen[i]);
      int end = c;
      while (end + 1 < kColumns) {
        const int j = r * kColumns + end + 1;
        if (valid_[j] && sent_[j] == screen[j]) break;
        const SentColour& look = plan_.For(screen[j].fg, screen[j].bg);
        const bool blank = IsBlank(screen[j]);
        if (look == colour || (blank && BlankFits(look, colour))) {
          blanksOnly = blanksOnly && blank;
        } else if (blanksOnly && BlankFits(colour, look)) {
          colour = look;  // the blanks so far show the same in the colours of the text
          blanksOnly = false;
        } else {
          break;
        }
        ++end;
      }
      runs.push_back({r, c, end, colour});
      c = end + 1;
    }
  }
  return runs;
}

// The runs in the terminal's current colour go first, then those of the colour that is
// cheapest to change to, and so on: a colour is changed once for all its runs. The
// colour with the most text goes last where it can, so that the terminal is left in it:
// that text (a list's items) is the likeliest to change next.
void ScreenWriter::EmitRuns(std::string& out, const std::vector<Run>& runs, const ShownScreen& screen) {
  std::vector<SentColour> colours;
  std::vector<int> textCells;
  for (const Run& run : runs) {
    std::size_t k = 0;
    while (k < colours.size() && !(colours[k] == run.colour)) ++k;
    if (k == colours.size()) colours.push_back(run.colour), textCells.push_back(0);
    for (int c = run.from; c <= run.to; ++c) textCells[k] += !IsBlank(screen[run.row * kColumns + c]);
  }
  std::size_t held = colours.size();
  for (std::size_t k = 0; k < colours.size(); ++k)
    if (textCells[k] > 0 && (held == colours.size() || textCells[k] > textCells[held])) held = k;
  std::vector<bool> written(colours.size(), false);
  for (std::size_t left = colours.size(); left > 0; --left) {
    std::size_t next = colours.size();
    for (std::size_t k = 0; k < colours.size() && next == colours.size(); ++k)
      if (!written[k] && PenShows(colours[k])) next = k;
    if (next == colours.size()) {
      std::size_t bestCost = 0;
      for (std::size_t k = 0; k < colours.size(); ++k) {
        if (written[k] || (k == held && left > 1)) continue;
        const std::size_t cost = PenChangeCost(colours[k]);
        if (next == colours.size() || cost < bestCost) next = k, bestCost = cost;
      }
    }
    written[next] = true;
    std::vector<const Run*> turn;
    bool longBlanks = false;  // blanks enough in a row for an erase to pay
    for (const Run& run : runs) {
      if (!(run.colour == colours[next])) continue;
      turn.push_back(&run);
      for (int c = run.from, same = 0; c <= run.to && !longBlanks; ++c) {
        const ShownCell& cell = screen[run.row * kColumns + c];
        same = IsBlank(cell) && c > run.from && cell == screen[run.row * kColumns + c - 1] ? same + 1 : IsBlank(cell);
        longBlanks = same >= 5;
      }
    }
    // Erased cells never take reverse video: where the colours would be reached through
    // it, the colours themselves may be cheaper once the erases are counted.
    if (longBlanks && tryColoursForErase_ && caps_.backColourErase && !caps_.ech.empty()) {
      ScreenWriter direct = *this;
      std::string viaColours;
      direct.WriteTurn(viaColours, turn, screen, true);
      std::string any;
      WriteTurn(any, turn, screen, false);
      if (viaColours.size() < any.size()) {
        *this = std::move(direct);
        out += viaColours;
      } else {
        out += any;
      }
    } else {
      WriteTurn(out, turn, screen, false);
    }
  }
}

void ScreenWriter::WriteTurn(std::string& out, const std::vector<const Run*>& turn, const ShownScreen& screen,
                             bool exactPen) {
  for (std::size_t k = 0; k < turn.size(); ++k) {
    const Run& run = *turn[k];
    out += MoveTo(top_ + run.row, left_ + run.from, screen);
    out += PenChange(run.colour, exactPen);
    std::optional<std::pair<int, int>> following;
    if (k + 1 < turn.size()) following = std::pair{top_ + turn[k + 1]->row, left_ + turn[k + 1]->from};
    WriteRun(out, screen, run.row, run.from, run.to, following);
  }
}

std::string ScreenWriter::Incremental(const ShownScreen& screen) {
  const std::vector<Run> runs = FindRuns(screen);
  int cells = 0;
  for (const Run& run : runs) cells += run.to - run.from + 1;
  // Each colour's runs weigh erasing against reverse video on their own; the colour
  // left for the next ones can undo the gain, so the update is also made without. A small
  // update (a list's move) is made without at once: its colours are the next update's.
  if (cells < kSmallUpdateCells) {
    const bool trying = std::exchange(tryColoursForErase_, false);
    // A few runs (a list's move: the item left and the item taken) are also tried in
    // every order, each with its own colour change, counting the way to where the cursor
    // rests after them: the shortest is sent.
    std::optional<ScreenWriter> start;
    if (runs.size() >= 2 && runs.size() <= kOrderedRuns) start = *this;
    std::string out;
    EmitRuns(out, runs, screen);
    if (start) {
      auto withRest = [this, &screen](const ScreenWriter& w, const std::string& bytes) {
        return bytes.size() + (restAt_ ? w.Route(w.cursorKnown_, w.curRow_, w.curColumn_, top_ + restAt_->first,
                                                 left_ + restAt_->second, screen).size()
                                       : 0);
      };
      std::size_t best = withRest(*this, out);
      std::array<std::size_t, kOrderedRuns> order{};
      for (std::size_t k = 0; k < runs.size(); ++k) order[k] = k;
      do {
        ScreenWriter w = *start;
        std::string bytes;
        for (std::size_t k = 0; k < runs.size(); ++k) w.WriteTurn(bytes, {&runs[order[k]]}, screen, false);
        if (const std::size_t cost = withRest(w, bytes); cost < best) {
          best = cost;
          out = std::move(bytes);
          *this = std::move(w);
        }
      } while (std::next_permutation(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(runs.size())));
    }
    tryColoursForErase_ = trying;
    return out;
  }
  ScreenWriter plain = *this;
  plain.tryColoursForErase_ = false;
  std::string withoutTrials;
  plain.EmitRuns(withoutTrials, runs, screen);
  plain.tryColoursForErase_ = true;
  std::string out;
  EmitRuns(out, runs, screen);
  if (withoutTrials.size() < out.size()) {
    *this = std::move(plain);
    return withoutTrials;
  }
  return out;
}

std::string ScreenWriter::Cells(const ShownScreen& screen, int termRows, int termColumns) {
  if (!screenKnown_ || termRows != termRows_ || termColumns != termColumns_) {
    termRows_ = termRows, termColumns_ = termColumns;
    return Cleared(screen);
  }
  if (ChangedCells(screen) * 3 <= kRows * kColumns) return Incremental(screen);
  // Most of the screen changes: clearing it first may be the cheaper way.
  ScreenWriter cleared = *this;
  std::string whole = cleared.Cleared(screen);
  std::string part = Incremental(screen);
  if (whole.size() >= part.size()) return part;
  *this = std::move(cleared);
  return whole;
}

std::string ScreenWriter::PlaceCursor(const ShownScreen& screen, bool cursorVisible, int cursorRow, int cursorColumn,
                                      bool cursorRests) {
  std::string out;
  if (cursorVisible || cursorRests) out += MoveTo(top_ + cursorRow - 1, left_ + cursorColumn - 1, screen);
  if (cursorVisible && cursorShown_ != 1) {
    out += caps_.cnorm;
    cursorShown_ = 1;
  }
  return out;
}

std::string ScreenWriter::StopBytes(const std::vector<int>& stops) const {
  std::string out = caps_.cr + caps_.tbc;
  int at = 0;
  for (int stop : stops) {
    std::optional<std::string> step = Steps(stop - at, true);
    if (!caps_.hpa.empty()) Shortest(step, Expanded(Param::Hpa, stop));
    if (!step) return {};
    out += *step + caps_.hts;
    at = stop;
  }
  return out + caps_.cr;
}

std::vector<std::vector<int>> ScreenWriter::StopChoices(const ShownScreen& screen, int termColumns) const {
  std::vector<int> every;
  for (int c = 8; c < termColumns; c += 8) every.push_back(c);
  // Where text starts after blanks, in how many rows: at a multiple of 8 itself, or with
  // that multiple between it and the text before.
  const int left = (termColumns - kColumns) / 2;
  std::vector<int> exact(static_cast<std::size_t>(termColumns), 0), before(static_cast<std::size_t>(termColumns), 0);
  for (int r = 0; r < kRows; ++r) {
    int lastText = -1;
    for (int c = 0; c < kColumns; ++c) {
      if (IsBlank(screen[r * kColumns + c])) continue;
      const int at = left + c, stop = at / 8 * 8;
      if (c > 0 && IsBlank(screen[r * kColumns + c - 1]) && stop >= 8 && stop > left + lastText + 1) {
        ++(stop == at ? exact : before)[static_cast<std::size_t>(stop)];
      }
      lastText = c;
    }
  }
  std::vector<int> onlyExact, withBefore;
  for (int c = 8; c < termColumns; c += 8) {
    if (exact[static_cast<std::size_t>(c)] >= 2) onlyExact.push_back(c), withBefore.push_back(c);
    else if (before[static_cast<std::size_t>(c)] >= 2) withBefore.push_back(c);
  }
  std::vector<std::vector<int>> choices = {every};
  if (!onlyExact.empty() && onlyExact != every) choices.push_back(onlyExact);
  if (!withBefore.empty() && withBefore != every && withBefore != onlyExact) choices.push_back(withBefore);
  return choices;
}

std::string ScreenWriter::Update(const ShownScreen& screen, int termRows, int termColumns, bool cursorVisible,
                                 int cursorRow, int cursorColumn, bool cursorRests) {
  std::string out;
  if (!cursorVisible && cursorShown_ != 0) {
    out += caps_.civis;
    cursorShown_ = 0;
  }
  // The tab stops are set (at columns that are multiples of 8, whatever another program
  // left) at the first large update that costs less with them, their setting and their
  // putting back at the end included: every 8 columns, or only those where the screen's
  // text starts after a gap.
  // They are weighed once a size of the terminal, at its first large update: weighing is
  // several whole updates' work.
  if (tabAt_.empty() && !stopsWeighed_ && !caps_.tbc.empty() && !caps_.hts.empty() && !caps_.cr.empty() &&
      !caps_.ht.empty()) {
    const bool large = !screenKnown_ || termRows != termRows_ || termColumns != termColumns_ ||
                       ChangedCells(screen) * 3 > kRows * kColumns;
    if (large) {
      auto cells = [&](ScreenWriter& w, std::string& bytes) {
        bytes += w.CellsThenCursor(screen, termRows, termColumns, cursorVisible, cursorRow, cursorColumn, cursorRests);
        return bytes.size() + w.TabStopsBack(termColumns).size();
      };
      ScreenWriter without = *this;
      std::string bestBytes;
      std::size_t bestCost = cells(without, bestBytes);
      std::optional<ScreenWriter> chosen;
      for (const std::vector<int>& stops : StopChoices(screen, termColumns)) {
        std::string bytes = StopBytes(stops);
        if (bytes.empty() || bytes.size() >= bestCost) continue;
        ScreenWriter w = *this;
        w.tabAt_.assign(static_cast<std::size_t>(termColumns), false);
        for (int c : stops) w.tabAt_[static_cast<std::size_t>(c)] = true;
        w.tabStopsSet_ = true;
        w.curColumn_ = 0;  // the setting ends at the start of the cursor's row
        if (const std::size_t cost = cells(w, bytes); cost < bestCost)
          bestCost = cost, bestBytes = std::move(bytes), chosen = std::move(w);
      }
      *this = chosen ? std::move(*chosen) : std::move(without);
      stopsWeighed_ = true;
      return out + bestBytes;
    }
  }
  return out + CellsThenCursor(screen, termRows, termColumns, cursorVisible, cursorRow, cursorColumn, cursorRests);
}

std::string ScreenWriter::CellsThenCursor(const ShownScreen& screen, int termRows, int termColumns,
                                          bool cursorVisible, int cursorRow, int cursorColumn, bool cursorRests) {
  if (cursorVisible || cursorRests) restAt_ = std::pair{cursorRow - 1, cursorColumn - 1};
  std::string out = Cells(screen, termRows, termColumns);
  restAt_.reset();
  return out + PlaceCursor(screen, cursorVisible, cursorRow, cursorColumn, cursorRests);
}

std::string ScreenWriter::Notice(int termRows, int termColumns) {
  if (noticeShown_ && termRows == termRows_ && termColumns == termColumns_) return {};
  const auto& kLines = kEnlargeNotice;
  constexpr int kCount = std::size(kEnlargeNotice);
  std::string out;
  if (cursorShown_ != 0) {
    out += caps_.civis;
    cursorShown_ = 0;
  }
  out += PenChange(SentColour{});
  out += caps_.clear;
  const int top = termRows > kCount ? (termRows - kCount) / 2 : 0;
  for (int i = 0; i < kCount && top + i < termRows; ++i) {
    std::u32string text;
    std::string_view utf8 = kLines[i];
    for (std::size_t k = 0; k < utf8.size();) {
      char32_t ch;
      if (!cp866_detail::DecodeUtf8(utf8, k, ch)) break;
      text += ch;
    }
    if (text.empty()) continue;
    if (static_cast<int>(text.size()) > termColumns) text.resize(static_cast<std::size_t>(termColumns));
    out += Expanded(Param::Cup, top + i, std::max(0, (termColumns - static_cast<int>(text.size())) / 2));
    for (char32_t ch : text) AppendGlyph(out, ch);
  }
  termRows_ = termRows, termColumns_ = termColumns;
  noticeShown_ = true;
  screenKnown_ = false;
  cursorKnown_ = false;
  return out;
}

}  // namespace vand
