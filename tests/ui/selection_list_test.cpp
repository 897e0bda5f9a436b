/*
 * Checks the list in two halves: working out the next selection and scroll position from a key,
 * and drawing the frame and items. The move tests replay a chain of keys, feeding each result back
 * into the list state before the next key. The drawing tests fill the items, set the window, draw,
 * and read the cells back. Selected and first-shown positions count from 0, while the item array
 * is filled from index 1, so position p is items[p + 1].
 */
#include "ui/selection_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/cp866.h"
#include "support/fake_machine.h"
#include "ui/screen_kit.h"

namespace vand {
namespace {

struct Move {
  std::uint8_t key;
  int selected;
  int firstShown;
};

struct MoveCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int itemCount;
  // Counts the two frame lines, so 7 leaves 5 rows for items.
  int height;
  int startSelected;
  std::vector<Move> moves;  // applied in order, each followed by its expected state
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ListMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ListMoves, FollowTheRulesWithoutABeep) {
  const MoveCase& c = GetParam();
  ListViewState list;
  SetListWindow(list, {2, 30, 20, c.height}, c.itemCount);
  list.selected = c.startSelected;
  int step = 0;
  for (const Move& move : c.moves) {
    const ListMove next = MoveListSelection(list, Key::Extended(move.key));
    ++step;
    EXPECT_FALSE(next.beep) << "after move " << step;
    EXPECT_EQ(next.selected, move.selected) << "after move " << step;
    EXPECT_EQ(next.firstShown, move.firstShown) << "after move " << step;
    // The move comes back as a result; the next key in the chain starts from it only because it is
    // copied into the list here.
    list.selected = next.selected, list.firstShown = next.firstShown;
  }
}

// The window scrolls just enough to keep the selection in view. In the first case Down from 4
// gives 5 with the top at 1; End gives 19 with the top at 15 (20 - 5); PgUp goes back 5 rows to
// 14, which becomes the new top. A move past either end stops at it without a beep.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListMoves,
    ::testing::Values(
        // 20 items in a window of 5 rows.
        MoveCase{"TwentyItemsFiveRows", 20, 7, 0,
                 {{scan::kDown, 1, 0}, {scan::kDown, 2, 0}, {scan::kDown, 3, 0}, {scan::kDown, 4, 0},
                  {scan::kDown, 5, 1}, {scan::kEnd, 19, 15}, {scan::kPgUp, 14, 14}, {scan::kUp, 13, 13},
                  {scan::kDown, 14, 13}, {scan::kPgDn, 19, 15}, {scan::kDown, 19, 15}, {scan::kHome, 0, 0},
                  {scan::kUp, 0, 0}, {scan::kPgDn, 5, 1}, {scan::kPgUp, 0, 0}}},
        // The age-group list: every item visible, the window never scrolls.
        MoveCase{"AgeGroups", 14, 16, 0,
                 {{scan::kEnd, 13, 0}, {scan::kPgUp, 0, 0}, {scan::kPgDn, 13, 0}, {scan::kDown, 13, 0},
                  {scan::kUp, 12, 0}, {scan::kHome, 0, 0}, {scan::kUp, 0, 0}}},
        // The ion list: past either end nothing moves.
        MoveCase{"Ions", 4, 6, 3,
                 {{scan::kDown, 3, 0}, {scan::kUp, 2, 0}, {scan::kHome, 0, 0}, {scan::kUp, 0, 0},
                  {scan::kPgDn, 3, 0}}},
        // Fewer items than rows: the window stays at the top.
        MoveCase{"ShorterThanItsWindow", 3, 7, 0,
                 {{scan::kDown, 1, 0}, {scan::kDown, 2, 0}, {scan::kDown, 2, 0}, {scan::kHome, 0, 0},
                  {scan::kEnd, 2, 0}, {scan::kPgUp, 0, 0}, {scan::kPgDn, 2, 0}}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(ListMoves, OtherKeysBeepAndChangeNothing) {
  ListViewState list;
  SetListWindow(list, {2, 30, 20, 7}, 20);
  list.selected = 7;
  list.firstShown = 4;
  for (const Key key : {Key::Extended(scan::kLeft), Key::Extended(scan::kRight), Key::Extended(scan::kIns),
                        Key::Extended(scan::kDel), Key::Extended(scan::F(5)), Key::Character('a')}) {
    // The result is not copied back, so each key starts from 7 and 4 again.
    const ListMove next = MoveListSelection(list, key);
    EXPECT_TRUE(next.beep) << "key " << int(key.code);
    EXPECT_EQ(next.selected, 7);
    EXPECT_EQ(next.firstShown, 4);
  }
}

// The ion list as the dialogue sets it up: frame, then items.
struct DrawnList : ::testing::Test, test::FakeMachine {

  void SetUp() override {
    m.console.SetColour(DosColour::LightGrey, DosColour::Black);
    m.console.ClearScreen();
  }
  void Show(int top, int left, int width, int height, int itemCount, int firstShown, int selected) {
    SetListWindow(m.list, {top, left, width, height}, itemCount);
    // Set after SetListWindow, so the given position and selection hold whatever that call puts
    // there.
    m.list.firstShown = firstShown, m.list.selected = selected;
    DrawListFrame(m);
    DrawListItems(m);
  }
  // Checks one visible row: the frame cells untouched, the inner cells in the row's
  // colours, the text from the second inner column on.
  void ExpectRow(int row, const std::string& utf8Text, bool highlighted) {
    const ListViewState& l = m.list;
    const int right = l.left + l.width - 1;
    for (int col : {l.left, right}) {
      EXPECT_EQ(m.console.At(row, col).ch, 0xBA) << row << "," << col;  // ║
      EXPECT_EQ(m.console.At(row, col).fg, 5) << row << "," << col;
      EXPECT_EQ(m.console.At(row, col).bg, 7) << row << "," << col;
    }
    const int fg = highlighted ? 7 : 1, bg = highlighted ? 1 : 7;
    for (int col = l.left + 1; col < right; ++col) {
      EXPECT_EQ(m.console.At(row, col).fg, fg) << row << "," << col;
      EXPECT_EQ(m.console.At(row, col).bg, bg) << row << "," << col;
    }
    std::string expected = " " + utf8Text;
    // Counted in CP866, one byte to a cell, because Cyrillic letters take two bytes in UTF-8.
    const int textCells = static_cast<int>(Utf8ToCp866(utf8Text)->size());
    // Two frame cells and the leading blank leave width - 3 cells for text; a longer text would
    // make this negative and ask for an enormous string.
    expected += std::string(static_cast<std::size_t>(l.width - 3 - textCells), ' ');
    EXPECT_EQ(test::RowText(m.console, row, l.left + 1, right - 1), expected) << "row " << row;
  }
};

TEST_F(DrawnList, IonListHighlightsTheSelectedItemAcrossTheInnerWidth) {
  const char* names[] = {"Калий", "Натpий", "Кальций", "Магний"};
  for (int i = 0; i < 4; ++i) m.list.items[i + 1] = *Utf8ToCp866(names[i]);
  // The frame covers rows 12 to 17 and columns 35 to 45. Selection 1 is the second item, hence d
  // == 2 below.
  Show(12, 35, 11, 6, 4, 0, 1);
  for (int d = 1; d <= 4; ++d) ExpectRow(12 + d, names[d - 1], d == 2);
  // The frame lines above and below and the cells beside the frame are untouched.
  EXPECT_EQ(m.console.At(12, 36).ch, 0xCD);  // ═
  EXPECT_EQ(m.console.At(17, 36).ch, 0xCD);
  EXPECT_EQ(m.console.At(13, 34).bg, 0);
  EXPECT_EQ(m.console.At(13, 46).bg, 0);
}

TEST_F(DrawnList, AScrolledWindowShowsItsItemsFromFirstShown) {
  for (int i = 1; i <= 14; ++i) m.list.items[i] = "item " + std::to_string(i);
  // First-shown position 3 puts item 4 on row 5; selection 5 is item 6, highlighted on row 7.
  Show(4, 10, 16, 7, 14, 3, 5);
  for (int d = 1; d <= 5; ++d) ExpectRow(4 + d, "item " + std::to_string(3 + d), 3 + d == 6);
}

TEST_F(DrawnList, RowsBelowTheLastItemStayBlank) {
  m.list.items[1] = "one";
  m.list.items[2] = "two";
  m.list.items[3] = "stale";  // left over from a longer list; not an item now
  Show(4, 10, 16, 6, 2, 0, 1);
  ExpectRow(5, "one", false);
  ExpectRow(6, "two", true);
  ExpectRow(7, "", false);
  ExpectRow(8, "", false);
}

}  // namespace
}  // namespace vand
