#include "ui/selection_list.h"

#include <algorithm>
#include <string>

#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {

namespace {

// The text of item i (1-based), cut to the inner width; nothing outside the items.
std::string_view ItemText(const ListViewState& list, int i) {
  // The count is held to the size of the array, so a larger itemCount cannot lead to an index past
  // entry 14.
  const int count = std::min(list.itemCount, kMaxListItems);
  if (i < 1 || i > count) return {};
  const std::string_view text = list.items[i];
  // Three columns are lost to the two frame lines and the blank before the text. With width 20 the
  // text has 17 cells, from left + 2 to left + 18, and the frame line stands at left + 19.
  const auto room = static_cast<std::size_t>(std::max(list.width - 3, 0));
  return text.substr(0, std::min(text.size(), room));
}

void DrawRow(ProgramState& m, int row, int item) {
  const ListViewState& list = m.list;
  Console& c = m.console;
  // The blanks remove the rest of a longer text shown here before and give the highlight its full
  // inner width.
  c.WriteAt(row, list.left + 1, std::string(static_cast<std::size_t>(std::max(list.width - 2, 0)), ' '));
  c.WriteAt(row, list.left + 2, ItemText(list, item));
}

}  // namespace

void DrawListFrame(ProgramState& m) {
  const ListViewState& l = m.list;
  DrawFrame(m, {l.top, l.left, l.width, l.height}, m.colours.frameColour, m.colours.windowBackground);
}

void DrawListItems(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  const ListViewState& list = m.list;
  const ColourScheme& colours = m.colours;
  const int v = list.height - 2;
  const int s = list.firstShown;
  const int k = list.selected;

  m.console.SetColour(colours.itemColour, colours.windowBackground);
  // A row below the last item stays blank.
  for (int d = 1; d <= v; ++d) DrawRow(m, list.top + d, s + d);

  const int barRow = k - s;  // 0-based visible row of the highlight
  if (barRow < 0 || barRow >= v || k < 0 || k >= list.itemCount) return;
  m.console.SetColour(colours.windowBackground, colours.itemColour);
  DrawRow(m, list.top + 1 + barRow, k + 1);
  // A screen reader follows the cursor: it rests on the selected item's first letter.
  m.console.RestCursorAt(list.top + 1 + barRow, list.left + 2);
}

ListMove MoveListSelection(const ListViewState& list, Key key) {
  const int n = list.itemCount;
  const int v = list.height - 2;
  int k = list.selected;
  int s = list.firstShown;
  if (!key.extended) return {list.selected, list.firstShown, true};

  switch (key.code) {
    case scan::kUp:
      k = std::max(k - 1, 0);
      if (k < s) s = s - 1;
      break;
    case scan::kDown:
      k = std::min(k + 1, n - 1);
      // With 10 items in 5 rows, Down from item 4 on the last row gives k = 5 and 5 - 0 > 4, so
      // the window moves on by one.
      if (k - s > v - 1) s = s + 1;
      if (s > n - v) s = n - v;
      break;
    case scan::kHome:
      k = 0;
      s = 0;
      break;
    case scan::kEnd:
      k = n - 1;
      s = n - v;
      break;
    case scan::kPgUp:
      k = std::max(k - v, 0);
      // After PgUp the selected item is on the top row, and after PgDn on the bottom one: with 5
      // rows, PgDn from 2 gives k = 7 and s = 3.
      s = k;
      break;
    case scan::kPgDn:
      k = std::min(k + v, n - 1);
      s = k - (v - 1);
      break;
    default:
      return {list.selected, list.firstShown, true};
  }
  // A list shorter than its window shows every item from the top.
  return {std::max(k, 0), std::max(s, 0), false};
}

void SetListWindow(ListViewState& list, const Rect& window, int itemCount) {
  list.top = window.top, list.left = window.left, list.width = window.width, list.height = window.height;
  list.itemCount = itemCount;
}

char RunListLoop(ProgramState& m, HelpTopic topic, const AccessoryKeyHandler& accessoryKey, std::string_view stepKeys) {
  for (;;) {
    DrawListItems(m);
    const Key key = WaitKey(m);
    if (key.extended) {
      ErrorLineMark mark(m.errorLine, error_line::kPollsAndMoves);
      const ListMove move = MoveListSelection(m.list, key);
      m.list.selected = move.selected, m.list.firstShown = move.firstShown;
      if (move.beep) m.console.Beep();
    } else if (IsAccessoryKey(key)) {
      // Accessory keys are taken before stepKeys is looked at, so an accessory marker listed there
      // would not be returned.
      accessoryKey(key.AsChar(), topic);
    } else if (stepKeys.find(key.AsChar()) != std::string_view::npos) {
      return key.AsChar();
    } else {
      m.console.Beep();
    }
  }
}

}  // namespace vand
