#pragma once
// Brings a terminal from the cells it was last sent to the cells to show, in as few bytes
// as its terminfo capabilities allow: only the cells that changed, one combined colour
// change where the colour differs from the terminal's current one, the shortest cursor
// move, erase-characters for runs of blanks, and nothing while the cursor is hidden that
// the screen does not need.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/tty/colour_plan.h"
#include "platform/display.h"
#include "platform/tty/glyph_encoding.h"

namespace vand {

// The capability strings the writer uses, padding removed; empty where the terminal
// lacks one. Parameterised ones are expanded with tiparm.
struct TermCaps {
  std::string cup, clear, home, cr, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, ech, el;
  std::string ri;                  // reverse index: up one row, never from the top one here
  std::string ht, cbt;             // tab and back tab, usable only with tabStops below
  std::string tbc, hts;            // clear all tab stops, set one where the cursor is
  std::string setaf, setab, sgr0, bold, rev, civis, cnorm;
  std::string exitReverse;         // ends reverse alone (rmso, where standout is reverse)
  int tabStops = 0;  // the tab stops are known to be every 8 columns up to here; 0: unknown
  bool backColourErase = false;  // bce: erasing fills with the current background
  bool autoMargins = false;      // am
  bool lateWrap = false;         // xenl: the cursor waits at the last column
  bool lineFeedKeepsColumn = true;  // the tty does not turn LF into CR LF
  ColourAbilities colours;
  // The terminal's own character set where it is not UTF-8; none sends UTF-8.
  std::shared_ptr<const GlyphEncoding> glyphs;
};

// The capabilities of the terminal type that setupterm last loaded.
TermCaps CapsOfCurrentTerminal();

// The bytes that set the tab stops every 8 columns across `width` (whatever another
// program left), from and back to the start of the cursor's row; empty where the
// terminal cannot set them, and then tabs are never used.
std::string TabStopBytes(const TermCaps& caps, int width);

struct ShownCell {
  char32_t ch = U' ';
  std::uint8_t fg = 7;  // DOS colour 0..15
  std::uint8_t bg = 0;  // DOS colour 0..7
  // Always 0: the cell has no padding of unknown bytes, so that a row of cells compares
  // as one block of memory.
  std::uint16_t unused = 0;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};
static_assert(sizeof(ShownCell) == 8);
using ShownScreen = std::array<ShownCell, kRows * kColumns>;

class ScreenWriter {
 public:
  ScreenWriter(TermCaps caps, ColourPlan plan);

  // The bytes that show `screen` centred in a terminal of termRows x termColumns (at least
  // 25 x 80), with the cursor shown at (cursorRow, cursorColumn), both from 1, or hidden;
  // a hidden cursor that rests is left there too, else wherever the last cell left it.
  std::string Update(const ShownScreen& screen, int termRows, int termColumns, bool cursorVisible,
                     int cursorRow = 1, int cursorColumn = 1, bool cursorRests = false);
  // The bytes of the notice asking for a larger window, for a terminal that is too small.
  std::string Notice(int termRows, int termColumns);
  // The terminal may show anything now (a resume, after another program): the next update
  // repaints it all.
  void Forget();
  // The terminal has changed its size: what it shows, where its cursor is and its tab stops
  // are unknown, but its colours are still the last ones sent.
  void Resized();
  // The terminal's cursor has just been hidden by other means (taking the terminal).
  void CursorHidden();
  // The writer has set the terminal's tab stops (every 8 columns) at some update.
  bool TabStopsSet() const { return tabStopsSet_; }
  // The bytes that leave the tab stops every 8 columns across `width` again, as a reset of
  // the terminal does, from and back to the start of the cursor's row: only the stops
  // missing from the writer's own where it still knows them, else all of them afresh;
  // empty where the writer never set any.
  std::string TabStopsBack(int width) const;

 private:
  struct Pen {
    SentColour colour;
    bool known = false;
  };
  struct Run {
    int row, from, to;
    SentColour colour;
  };
  // forErase: the terminal must hold the colour itself, since erased cells never take
  // reverse video.
  std::string PenChange(const SentColour& to, bool forErase = false);
  std::pair<std::string, SentColour> PenStep(const SentColour& to, bool forErase) const;
  std::string PenFrom(const SentColour& from, bool fromKnown, const SentColour& to) const;
  std::size_t PenChangeCost(const SentColour& to) const;
  bool PenShows(const SentColour& look) const;
  std::vector<Run> FindRuns(const ShownScreen& screen) const;
  // The terminal already shows row r of the screen: one comparison of memory, so that
  // only the rows that changed are looked at cell by cell.
  bool RowShown(const ShownScreen& screen, int r) const;
  // How many cells the terminal does not show as the screen has them.
  int ChangedCells(const ShownScreen& screen) const;
  void EmitRuns(std::string& out, const std::vector<Run>& runs, const ShownScreen& screen);
  // The runs of one colour; exactPen: in the colours themselves, never through reverse video.
  void WriteTurn(std::string& out, const std::vector<const Run*>& turn, const ShownScreen& screen, bool exactPen);
  std::string Incremental(const ShownScreen& screen);
  // The cells of an update, and the cursor's place after them.
  std::string Cells(const ShownScreen& screen, int termRows, int termColumns);
  std::string PlaceCursor(const ShownScreen& screen, bool cursorVisible, int cursorRow, int cursorColumn,
                          bool cursorRests);
  // Both, the cells weighed with the cursor's way to its place after them.
  std::string CellsThenCursor(const ShownScreen& screen, int termRows, int termColumns, bool cursorVisible,
                              int cursorRow, int cursorColumn, bool cursorRests);
  std::string MoveTo(int row, int column, const ShownScreen& screen);
  // The shortest way from a cursor at (fromRow, fromColumn), or from one nowhere known.
  std::string Route(bool known, int fromRow, int fromColumn, int row, int column, const ShownScreen& screen) const;
  // The shortest step along a row or a column; nullopt when the terminal has none.
  std::optional<std::string> Horizontal(int row, int from, int to, const ShownScreen& screen) const;
  std::optional<std::string> Vertical(int from, int to) const;
  std::optional<std::string> Steps(int n, bool forward) const;
  int NextStop(int column) const;      // the first tab stop right of column; -1: none
  int PreviousStop(int column) const;  // the last one left of it, else the left edge
  // The bytes that clear every tab stop and set these (ascending), from and back to the
  // start of the cursor's row; empty where the terminal cannot.
  std::string StopBytes(const std::vector<int>& stops) const;
  // The sets of tab stops worth trying for a screen: every 8 columns, and the multiples
  // of 8 where its text starts after a gap in a few rows.
  std::vector<std::vector<int>> StopChoices(const ShownScreen& screen, int termColumns) const;  // n cells right or left, one step at a time or at once
  // home: the clear as the terminal type gives it, which leaves the cursor at home; else
  // the clear without that move, and the cursor where it was. keepForeground: the clear
  // changes only the background, else it takes the foreground of the most text over it.
  void Repaint(std::string& out, const ShownScreen& screen, bool home, bool keepForeground);
  // The whole screen after a clear, in the shortest of its ways.
  std::string Cleared(const ShownScreen& screen);
  // `next`: where the run after it in the same colour starts, in terminal coordinates.
  void WriteRun(std::string& out, const ShownScreen& screen, int row, int from, int to,
                std::optional<std::pair<int, int>> next = std::nullopt);
  void Glyph(std::string& out, const ShownCell& cell, int row, int column);
  void AppendGlyph(std::string& out, char32_t ch) const;

  // The parameterised capabilities, each expanded once for each set of arguments: every
  // candidate move is measured, and expanding it anew each time would cost more than the
  // rest of an update. Shared by the writer's trial copies.
  enum class Param : std::uint8_t { Cup, Hpa, Vpa, Cuf, Cub, Cud, Cuu, Ech, Setaf, Setab };
  const std::string& Expanded(Param which, int a, int b = 0) const;

  TermCaps caps_;
  ColourPlan plan_;
  std::shared_ptr<std::unordered_map<std::uint64_t, std::string>> expanded_ =
      std::make_shared<std::unordered_map<std::uint64_t, std::string>>();
  ShownScreen sent_{};
  std::array<bool, kRows * kColumns> valid_{};  // the terminal shows sent_ at that cell
  bool screenKnown_ = false;
  bool noticeShown_ = false;
  int termRows_ = 0, termColumns_ = 0, top_ = 0, left_ = 0;
  Pen pen_;
  int curRow_ = 0, curColumn_ = 0;  // terminal coordinates from 0
  bool cursorKnown_ = false;
  int cursorShown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  // The tab stops as the writer set them (at multiples of 8), one flag a terminal column;
  // empty where they are not trusted (another program may have set them: before the first
  // setting, after a resume or a resize), and tabs are then not used.
  std::vector<bool> tabAt_;
  bool tabStopsSet_ = false;
  bool stopsWeighed_ = false;  // since the last resize or resume
  bool tryColoursForErase_ = true;  // see Incremental
  // Where the cursor goes after the cells of the update being made (on the screen, from 0).
  std::optional<std::pair<int, int>> restAt_;
};

}  // namespace vand
