// One whole consultation with real keys in a pseudo-terminal, from the title screen to the
// saved sheet and out through Esc, looked at the way the doctor sees it.

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "output/labels.h"
#include "support/consultation_keys.h"
#include "text/cp866.h"
#include "support/fixtures.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

std::string Fixture(const char* name) { return test::FixtureBytes("core", name); }

struct ConsultationE2e : ::testing::Test {
  void SetUp() override {
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
    pty.Start({VAND_BINARY}, dir.Path());
  }
  // Waits for a text, failing with the screen as it stands.
  void Expect(std::string_view text) { ASSERT_TRUE(Shows(pty, text)); }
  // The screen once the program has drawn everything the last key brought.
  void Settle() { ASSERT_TRUE(pty.WaitForQuiet(150ms)); }
  bool Highlighted(int row) const { return ListRowHighlighted(pty, row); }
  bool Has(int row, std::string_view text) const { return pty.RowText(row).find(text) != std::string::npos; }

  // From the ion list with sodium highlighted: 130 mmol/l, the results, the save prompt.
  void SodiumToFileName() {
    ConsultationKeys sodium;
    sodium.ionMoves = {};  // highlighted already
    Answer(pty, sodium, ConsultationScreen::IonList);
    ASSERT_TRUE(PlayConsultation(pty, sodium, ConsultationScreen::Concentration, ConsultationScreen::Results));
    Settle();
    EXPECT_TRUE(ShowsSodiumResults(pty));
    ASSERT_TRUE(PlayConsultation(pty, sodium, ConsultationScreen::Results, ConsultationScreen::FileName));
  }

  TempDir dir;
  PtySession pty;
  ConsultationKeys keys;
};

// Keys that arrive together (key repeat over a slow line) end on the same screen as the
// same keys one at a time, and the screen is sent once for all of them.
TEST_F(ConsultationE2e, ABurstOfKeysEndsOnTheSameScreenInFewerBytes) {
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  constexpr int kMoves = 5;
  const std::string down = "\033OB";  // Down in keypad mode
  pty.ResetBytesReceived();
  for (int i = 1; i <= kMoves; ++i) {
    pty.Send(down);
    ASSERT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(9 + i); }, 5s)) << pty.ScreenText();
    Settle();
  }
  const std::size_t oneByOne = pty.BytesReceived();
  const std::string screenOneByOne = pty.ScreenText();
  pty.SendKey(Key::Home);
  ASSERT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(9); }, 5s));
  Settle();

  pty.ResetBytesReceived();
  std::string burst;
  for (int i = 0; i < kMoves; ++i) burst += down;
  pty.Send(burst);
  ASSERT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(9 + kMoves); }, 5s)) << pty.ScreenText();
  Settle();
  EXPECT_EQ(pty.ScreenText(), screenOneByOne);
  EXPECT_LT(pty.BytesReceived(), oneByOne);
  EXPECT_FALSE(Highlighted(9 + kMoves - 1));

  // A burst ending with Esc: every move is made and the Esc still ends the list.
  pty.Send("\033OA\033OA\033");
  EXPECT_TRUE(pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("⢸") != std::string::npos; }, 5s))
      << pty.ScreenText();
}

// A burst that chooses an age and steps back from the next prompt with F10: every key is
// taken in turn. Were the Enter lost, F10 would end the list; were F10 lost, the prompt
// would stay.
TEST_F(ConsultationE2e, ABurstEndingWithF10TakesEveryKey) {
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  pty.Send("\033OB\033OB\r\033[21~");
  Settle();
  EXPECT_NE(pty.ScreenText().find("Выбеpите возpаст"), std::string::npos) << pty.ScreenText();
  EXPECT_TRUE(Highlighted(9)) << pty.ScreenText();  // the list starts again at its first item
  EXPECT_EQ(pty.ScreenText().find("⢸"), std::string::npos) << pty.ScreenText();
}

// The terminal resized while the closing drawing sends its frames: the whole figure ends
// up drawn at the new centre, as without the resize.
TEST_F(ConsultationE2e, AResizeDuringTheClosingDrawingLeavesTheWholeFigure) {
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  pty.Send("\033");
  ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("⢸") != std::string::npos; }, 5s));
  pty.Resize(30, 100);
  Settle();
  const std::string resized = pty.ScreenText();
  EXPECT_NE(resized.find("⠿⠥⠤⠤⠤⠤⠤⠤⠄"), std::string::npos) << resized;  // the figure's last stroke

  // The same drawing in a terminal of that size from the start.
  PtySession other;
  other.Start({VAND_BINARY}, dir.Path(), 30, 100);
  ConsultationKeys otherKeys;
  ASSERT_TRUE(PlayConsultation(other, otherKeys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  ASSERT_TRUE(other.WaitForQuiet(150ms));
  other.Send("\033");
  ASSERT_TRUE(other.WaitFor([](const PtySession& p) { return p.ScreenText().find("⠿⠥⠤⠤⠤⠤⠤⠤⠄") != std::string::npos; }, 5s));
  ASSERT_TRUE(other.WaitForQuiet(150ms));
  EXPECT_EQ(resized, other.ScreenText());
}

// A screen reader or a braille display follows the cursor: after every key it rests,
// hidden, on the first letter of the selected item of a list and of an alert's message,
// and shows at the insertion point of a prompt.
TEST_F(ConsultationE2e, TheCursorRestsOnWhatTheScreenAsksAbout) {
  const auto utf8 = [](std::string_view cp866) { return Cp866ToUtf8(cp866); };
  // The cursor hidden on the first letter of `item`, on the highlighted row.
  const auto restsOn = [&](const std::string& item, const std::string& after) -> ::testing::AssertionResult {
    const Position at = pty.CursorPosition();
    const auto fail = [&] {
      return ::testing::AssertionFailure() << "after " << after << ": the cursor at " << at.row << "," << at.col
                                           << (pty.CursorVisible() ? " (shown)" : "") << ", the item \"" << item
                                           << "\"\n" << pty.ScreenText();
    };
    std::size_t cells = 0;
    for (unsigned char ch : item) cells += (ch & 0xC0) != 0x80;
    if (pty.CursorVisible() || at.col < 2 || pty.Cell(at.row, at.col).bg.index != kBlue256) return fail();
    if (CellsText(pty, at.row, at.col, at.col + static_cast<int>(cells) - 1) != item) return fail();
    if (pty.Cell(at.row, at.col - 1).text != " ") return fail();  // the first letter, not a later one
    return ::testing::AssertionSuccess();
  };
  struct Move {
    Key key;
    const char* name;
    int selected;  // the item selected after it, from 1
  };

  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  EXPECT_TRUE(restsOn(utf8(AgeGroupLabel(1)), "the age list shown"));
  for (const Move& move : {Move{Key::Down, "Down", 2}, Move{Key::Down, "Down", 3}, Move{Key::End, "End", 14},
                           Move{Key::Up, "Up", 13}, Move{Key::Home, "Home", 1}, Move{Key::PageDown, "PgDn", 14},
                           Move{Key::PageUp, "PgUp", 1}, Move{Key::Up, "Up at the top", 1}}) {
    pty.SendKey(move.key);
    Settle();
    EXPECT_TRUE(restsOn(utf8(AgeGroupLabel(move.selected)), move.name));
  }

  // A prompt: the cursor shows where the next character goes, and a wrong answer's alert
  // takes it to its message.
  pty.SendKey(Key::Enter);
  Expect("Введите массу тела больного, в кг?");
  Settle();
  const Position question = *pty.Find("Введите массу тела больного, в кг?");
  const int answerColumn = question.col + 35;  // the question and its blank
  EXPECT_TRUE(pty.CursorVisible());
  EXPECT_EQ(pty.CursorPosition(), (Position{question.row, answerColumn}));
  pty.Send("x");
  Settle();
  EXPECT_EQ(pty.CursorPosition(), (Position{question.row, answerColumn + 1}));
  pty.Send("\r");
  Expect("Неправильно!");
  Settle();
  EXPECT_FALSE(pty.CursorVisible());
  EXPECT_EQ(pty.CursorPosition(), *pty.Find("Неправильно!"));
  pty.Send(" ");
  Settle();
  EXPECT_TRUE(pty.CursorVisible());
  EXPECT_EQ(pty.CursorPosition(), (Position{question.row, answerColumn}));

  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::BodyMass, ConsultationScreen::IonList));
  Settle();
  EXPECT_TRUE(restsOn(utf8(IonName(1)), "the ion list shown"));
  for (const Move& move : {Move{Key::Down, "Down", 2}, Move{Key::End, "End", 4}, Move{Key::Up, "Up", 3},
                           Move{Key::PageUp, "PgUp", 1}}) {
    pty.SendKey(move.key);
    Settle();
    EXPECT_TRUE(restsOn(utf8(IonName(move.selected)), move.name));
  }
  pty.SendKey(Key::Down);  // sodium, as the consultation has it
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::IonList, ConsultationScreen::OutputList));
  Settle();
  const std::string outputItems[] = {"Результаты не pаспечатывать", "Распечатать pезультаты", "Сохpанить pезультаты в файле"};
  EXPECT_TRUE(restsOn(outputItems[0], "the output list shown"));
  for (const Move& move : {Move{Key::Down, "Down", 2}, Move{Key::Down, "Down", 3}, Move{Key::Down, "Down at the end", 3},
                           Move{Key::Home, "Home", 1}}) {
    pty.SendKey(move.key);
    Settle();
    EXPECT_TRUE(restsOn(outputItems[move.selected - 1], move.name));
  }
}

// Whatever tab stops the program set for its screens (their putting back counted, the
// screens of a session pay for none), the way out leaves them every 8 columns across the
// width, as a reset of the terminal does.
TEST_F(ConsultationE2e, TheTabStopsAreEveryEightColumnsAtTheEnd) {
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  ASSERT_TRUE(EndsThroughTheClosingDrawing(pty, 5s));
  // The whole session read again by a terminal of its own, whose tabs then show its stops.
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  vterm_screen_reset(vterm_obtain_screen(vt), 1);
  const std::string replay = pty.Transcript() + "\r";
  vterm_input_write(vt, replay.data(), replay.size());
  for (int stop = 8; stop < 80 + 8; stop += 8) {
    vterm_input_write(vt, "\t", 1);
    VTermPos at{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &at);
    EXPECT_EQ(at.col, std::min(stop, 79));
  }
  vterm_free(vt);
}

// Over a slow line (a modem at 9600 baud) the closing drawing is sent as its finished
// figure alone: the same picture in fewer bytes than its frames take on a fast line.
TEST(ClosingDrawingE2e, OverASlowLineIsSentAsTheFinishedFigureAlone) {
  auto drawing = [](speed_t speed, std::size_t& bytes, std::string& screen) {
    TempDir dir;
    dir.CopyData("baza.dat");
    PtySession pty;
    pty.SetLineSpeed(speed);
    pty.Start({VAND_BINARY}, dir.Path());
    ConsultationKeys keys;
    ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
    ASSERT_TRUE(pty.WaitForQuiet(150ms));
    pty.ResetBytesReceived();
    pty.Send("\x1b");
    ASSERT_TRUE(pty.WaitFor([](const PtySession& p) { return p.ScreenText().find("⢸") != std::string::npos; }, 5s));
    ASSERT_TRUE(pty.WaitForQuiet(400ms));
    bytes = pty.BytesReceived();
    screen = pty.ScreenText();
    pty.Send("q");
    ASSERT_TRUE(EndsAndGivesTerminalBack(pty, Exit::Code(0), 5s));
  };
  std::size_t fast = 0, slow = 0;
  std::string fastScreen, slowScreen;
  drawing(B38400, fast, fastScreen);
  drawing(B9600, slow, slowScreen);
  EXPECT_EQ(slowScreen, fastScreen);
  EXPECT_LT(slow, fast);
}

TEST_F(ConsultationE2e, FromTheTitleToSavedSheetsAndOutThroughEsc) {
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  Settle();
  // Age list: the highlight (blue background) starts on the first row and follows Down.
  EXPECT_TRUE(Highlighted(9));
  EXPECT_FALSE(Highlighted(10));
  pty.SendKey(Key::Down);
  ASSERT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(10); }, 5s)) << pty.ScreenText();
  EXPECT_FALSE(Highlighted(9));

  // F1 opens the help on the age list's topic; Esc closes it with the list as it was.
  pty.SendKey(Key::F1);
  Expect("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ");
  Settle();
  EXPECT_EQ(pty.Find("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ")->row, 6);
  EXPECT_TRUE(Has(25, "-движение по тексту")) << pty.RowText(25);
  pty.Send("\x1b");
  Expect("Выбеpите возpаст");
  Settle();
  EXPECT_FALSE(pty.Find("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ").has_value());
  EXPECT_TRUE(Highlighted(10));

  pty.SendKey(Key::End);  // "15 лет и более", the last of the fourteen
  ASSERT_TRUE(pty.WaitFor([&](const PtySession&) { return Highlighted(22); }, 5s)) << pty.ScreenText();
  EXPECT_TRUE(Has(22, "15 лет и более"));
  pty.SendKey(Key::Enter);

  // The prompt box, and the answer echoed after the question with the cursor behind it.
  Expect("Введите массу тела больного, в кг?");
  pty.Send("70");
  Expect("Введите массу тела больного, в кг? 70");
  Settle();
  EXPECT_EQ(pty.Find("70"), (Position{7, 47}));
  EXPECT_TRUE(pty.CursorVisible());
  EXPECT_EQ(pty.CursorPosition(), (Position{7, 49}));
  pty.Send("\r");
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Hours, ConsultationScreen::IonList));
  pty.SendKey(Key::Down);  // sodium
  SodiumToFileName();
  pty.Send("result.txt\r");
  Expect("Для какого иона pасчет?");
  EXPECT_EQ(dir.Read("result.txt"), Fixture("sheet_sodium.txt"));

  // The same sheet once more, the name typed in Cyrillic: on disk it is UTF-8 again.
  SodiumToFileName();
  pty.Send("отчет.txt");
  Expect("Введите название файла? отчет.txt");
  pty.Send("\r");
  Expect("Для какого иона pасчет?");
  EXPECT_TRUE(std::filesystem::exists(dir / "отчет.txt"));
  EXPECT_EQ(dir.Read("отчет.txt"), Fixture("sheet_sodium.txt"));

  // Esc in the ion list: the closing drawing, a key, and the terminal is given back.
  Settle();
  EXPECT_TRUE(EndsThroughTheClosingDrawing(pty, 5s));
}

}  // namespace
}  // namespace vand::test
