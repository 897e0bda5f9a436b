#include "ui/dialog_boxes.h"

#include "text/cp866.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {

namespace {

// The message rows of the alert box.
constexpr int kAlertFirstRow = 12;
constexpr int kAlertSecondRow = 13;

constexpr int kAlertFrameWidth = 42;

// The row of a failure's detail, beneath the box, above the key bar.
constexpr int kDetailRow = 24;

// A row of the alert box: its frame with a blank cell either side.
std::string AlertRow(std::string_view first, std::string_view inner, std::string_view last) {
  return " " + FrameLine(first, inner, last, kAlertFrameWidth) + " ";
}

}  // namespace

std::string PromptBox(ProgramState& m, const BoxColours& colours, const Rect& box, std::string_view prompt) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  // A line is read here, so the function keys end it at once.
  SetKeyMarkers(c, true);
  DrawShadowFrame(m, box, colours.frameForeground, colours.frameBackground, colours.textBackground);
  c.SetColour(DosColour::Black, colours.textBackground);
  c.WriteAt(box.top + 1, box.left + 2, prompt);
  return c.ReadLine();
}

void AlertBox(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  // Each tone waits for the one before, so the box appears while the last one sounds.
  c.PlayTone(400, 2);
  c.PlayTone(100, 2);
  c.PlayTone(200, 2);
  c.PlayTone(400, 2);
  c.SetColour(DosColour::Yellow, DosColour::LightRed);
  c.WriteAt(11, 19, AlertRow("╔"_cp, "═"_cp, "╗"_cp));
  c.WriteAt(12, 19, AlertRow("║"_cp, " ", "║"_cp));
  c.WriteAt(13, 19, AlertRow("║"_cp, " ", "║"_cp));
  c.WriteAt(14, 19, " ║ Когда прочтете, нажмите любую клавишу! ║ "_cp);
  c.WriteAt(15, 19, AlertRow("╚"_cp, "═"_cp, "╝"_cp));
}

void WrongInputAlert(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  AlertBox(m);
  m.console.WriteAt(kAlertFirstRow, 34, "Неправильно!"_cp);
  m.console.WriteAt(kAlertSecondRow, 29, "Попробуем ввести заново!"_cp);
  // A screen reader reads from the cursor: it rests on the message's first letter.
  m.console.RestCursorAt(kAlertFirstRow, 34);
  // The key only dismisses the box.
  WaitKey(m);
}

void ExplainFailure(ProgramState& m, const ErrorExplanation& row, std::string_view detail) {
  // The box goes over whatever the screen holds; the caller draws the screen anew.
  AlertBox(m);
  Console& c = m.console;
  c.WriteAt(kEnglishRow, row.englishColumn, row.english);
  c.WriteAt(kRussianRow, row.russianColumn, row.russian);
  if (!detail.empty()) {
    constexpr std::size_t kWidth = kColumns;
    detail = detail.substr(0, kWidth);
    const std::size_t before = (kWidth - detail.size()) / 2;
    c.WriteAt(kDetailRow, 1,
              std::string(before, ' ') + std::string(detail) + std::string(kWidth - before - detail.size(), ' '));
  }
  c.RestCursorAt(kEnglishRow, row.englishColumn);
  WaitKey(m);
}

}  // namespace vand
