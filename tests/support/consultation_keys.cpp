/*
 * Drives the program through a consultation in a pseudo-terminal and checks what it shows.
 * PlayConsultation goes screen by screen: it waits until the text that marks a screen appears,
 * then sends that screen's answer from ConsultationKeys. Waiting first matters, since Answer sends
 * its keys without looking at the screen. The checks return an AssertionResult that carries the
 * screen's text on failure.
 */
#include "support/consultation_keys.h"

namespace vand::test {

namespace {

// A text that only that screen shows, by ConsultationScreen. The title's is on its last
// row, the last to be drawn; an alert box says the same without the space before "!".
constexpr std::string_view kScreenMarks[] = {
    "Когда прочтете, нажмите любую клавишу !",
    "Выбеpите возpаст",
    "Введите массу тела больного, в кг?",
    "На сколько часов от суток пpоводится pасчет?",
    "Для какого иона pасчет?",
    "Введите концентpацию иона в плазме",
    "РЕЗУЛЬТАТЫ  РАСЧЕТОВ",
    "Сохpанить pезультаты в файле",
    "Введите название файла?",
};
// A screen added before FileName without a mark stops the build. The order is not checked: each
// mark must stand at the index of its enumerator.
static_assert(std::size(kScreenMarks) == static_cast<std::size_t>(ConsultationScreen::FileName) + 1);

// With no moves Enter is sent alone and takes the item already chosen.
void Pick(PtySession& pty, const std::vector<Key>& moves) {
  for (const Key key : moves) pty.SendKey(key);
  pty.SendKey(Key::Enter);
}

}  // namespace

::testing::AssertionResult Shows(PtySession& pty, std::string_view utf8, std::chrono::milliseconds timeout) {
  if (pty.WaitForText(utf8, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waiting for \"" << utf8 << "\"\n" << pty.ScreenText();
}

::testing::AssertionResult ShowsScreen(PtySession& pty, ConsultationScreen screen, std::chrono::milliseconds timeout) {
  return Shows(pty, kScreenMarks[static_cast<int>(screen)], timeout);
}

// The caller must have seen the screen appear, or the keys may reach the one before.
void Answer(PtySession& pty, const ConsultationKeys& keys, ConsultationScreen screen) {
  switch (screen) {
    case ConsultationScreen::Title:
    case ConsultationScreen::Results:
      pty.Send(" ");  // any key goes on
      break;
    case ConsultationScreen::AgeList:
      Pick(pty, keys.ageMoves);
      break;
    case ConsultationScreen::BodyMass:
      pty.Send(keys.mass + "\r");
      break;
    case ConsultationScreen::Hours:
      pty.Send(keys.hours + "\r");
      break;
    case ConsultationScreen::IonList:
      Pick(pty, keys.ionMoves);
      break;
    case ConsultationScreen::Concentration:
      pty.Send(keys.concentration + "\r");
      break;
    case ConsultationScreen::OutputList:
      // Print is the second item, save the third.
      Pick(pty, keys.print ? std::vector<Key>{Key::Down} : std::vector<Key>{Key::Down, Key::Down});
      break;
    case ConsultationScreen::FileName:
      pty.Send(keys.fileName + "\r");
      break;
  }
}

::testing::AssertionResult PlayConsultation(PtySession& pty, const ConsultationKeys& keys, ConsultationScreen from,
                                            ConsultationScreen to) {
  // The last screen is waited for but not answered: from Title to BodyMass, the title and the age
  // list get keys. With from equal to to, nothing is sent.
  for (int screen = static_cast<int>(from); screen < static_cast<int>(to); ++screen) {
    const auto shown = ShowsScreen(pty, static_cast<ConsultationScreen>(screen));
    if (!shown) return shown;
    Answer(pty, keys, static_cast<ConsultationScreen>(screen));
  }
  return ShowsScreen(pty, to);
}

::testing::AssertionResult ShowsAgain(PtySession& pty, const std::string& screen, std::chrono::milliseconds timeout) {
  // Compares the text of the whole screen, so any other character fails; colours are not looked
  // at.
  if (pty.WaitFor([&](const PtySession& p) { return p.ScreenText() == screen; }, timeout))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "before:\n" << screen << "\nafter:\n" << pty.ScreenText();
}

::testing::AssertionResult ShowsSodiumResults(const PtySession& pty) {
  struct Shown {
    int row, from, to;
    std::string_view text;
  };
  // Both end columns are included, so 46 to 50 is five cells and " 70.0" needs its leading space.
  static constexpr Shown kShown[] = {
      {7, 23, 37, "15 лет и более."}, {7, 46, 50, " 70.0"}, {16, 50, 55, " 126.0"}, {17, 50, 59, " 146.5 мл."}};
  for (const Shown& s : kShown)
    if (CellsText(pty, s.row, s.from, s.to) != s.text)
      return ::testing::AssertionFailure() << "row " << s.row << " shows \"" << CellsText(pty, s.row, s.from, s.to)
                                           << "\" in place of \"" << s.text << "\"\n" << pty.ScreenText();
  return ::testing::AssertionSuccess();
}

// One cell, in column 34, stands for the whole row.
bool ListRowHighlighted(const PtySession& pty, int row) { return pty.Cell(row, 34).bg.index == kBlue256; }

// Both ends are included; from greater than to gives an empty string.
std::string CellsText(const PtySession& pty, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += pty.Cell(row, column).text;
  return text;
}

}  // namespace vand::test
