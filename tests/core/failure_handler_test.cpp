#include "core/failure_handler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/norms_file.h"
#include "core/startup.h"
#include "errors/crash_report.h"
#include "errors/explanations.h"
#include "errors/file_io.h"
#include "text/cp866.h"
#include "support/fake_machine.h"
#include "support/fakes.h"
#include "support/recording_terminal.h"
#include "support/temp_dir.h"
#include "ui/screen_kit.h"

namespace vand {
namespace {

using test::FakeTerminal;
using test::ReadFile;
using test::VirtualClock;

std::string Cp(const char* utf8) { return *Utf8ToCp866(utf8); }

// Fails under the given mark, as a failure deep inside a stretch of the program does,
// and hands the failure to the handler.
std::optional<std::string> FailUnder(ProgramState& m, std::uint16_t line, const RunTimeError& failure) {
  try {
    ErrorLineMark mark(m.errorLine, line);
    throw failure;
  } catch (const RunTimeError& e) {
    return HandleRunTimeError(m, e);
  }
}

struct Handler : ::testing::Test, test::FakeMachine {
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
};

TEST_F(Handler, ExplainsEveryRowOfTheTableInTheAlertBoxAndStartsOver) {
  for (const ErrorExplanation& row : ExplanationTable()) {
    SCOPED_TRACE("error " + std::to_string(row.errorNumber));
    test::FakeMachine fresh;  // one for each row, so that nothing of the last box stays
    FakeTerminal& t = fresh.term;
    ProgramState& state = fresh.m;
    DrawMainScreen(state);  // a failure in the middle of a screen
    t.Type("x");
    EXPECT_EQ(FailUnder(state, error_line::kConsultation, RunTimeError(row.errorNumber)), std::nullopt);

    const auto englishEnd = row.englishColumn + static_cast<int>(row.english.size()) - 1;
    const auto russianEnd = row.russianColumn + static_cast<int>(row.russian.size()) - 1;
    EXPECT_EQ(test::RowText(state.console, 12, row.englishColumn, englishEnd), Cp866ToUtf8(row.english));
    EXPECT_EQ(test::RowText(state.console, 13, row.russianColumn, russianEnd), Cp866ToUtf8(row.russian));
    // Each line stands exactly at its column: beside it the blank interior, or the frame.
    const auto besideLine = [](int col) { return col == 20 || col == 61 ? 0xBA : ' '; };
    EXPECT_EQ(state.console.At(12, row.englishColumn - 1).ch, besideLine(row.englishColumn - 1));
    EXPECT_EQ(state.console.At(12, englishEnd + 1).ch, besideLine(englishEnd + 1));
    EXPECT_EQ(state.console.At(13, row.russianColumn - 1).ch, besideLine(row.russianColumn - 1));
    EXPECT_EQ(state.console.At(13, russianEnd + 1).ch, besideLine(russianEnd + 1));
    EXPECT_EQ(state.console.At(12, row.englishColumn).fg, 14);
    EXPECT_EQ(state.console.At(13, russianEnd).bg, 12);
    // The box went over the screen, which is otherwise left as the failure found it.
    EXPECT_EQ(state.console.At(11, 20).ch, 0xC9);
    EXPECT_EQ(test::RowText(state.console, 25, 38, 42), "Enter");
    EXPECT_EQ(t.tones.size(), 4u);
    EXPECT_EQ(t.keysRead, 1);
    EXPECT_TRUE(t.ScriptDone());
  }
  EXPECT_FALSE(std::filesystem::exists(kCrashReportFileName));
}

TEST_F(Handler, UnexplainedFailureAppendsTheReportOfTheScreenAtTheMomentOfTheFailure) {
  DrawMainScreen(m);
  m.console.MoveTo(5, 1);
  m.console.SetColour(DosColour::White, DosColour::Black);
  const auto notice = FailUnder(m, error_line::kSaverCycle, RunTimeError(2));

  const std::string rule = std::string(80, '\xFE') + "\r\n";
  const std::string blanks(80, ' ');
  std::string expected = rule + " \r\n";
  expected += std::string(14, ' ') + Cp(" ╔═══════════════════════════════════════════════╗ ") + std::string(15, ' ') + "\r\n";
  expected += std::string(14, ' ') + Cp(" ║     ПРОГРАММНЫЙ   КОМПЛЕКС  =ВАНДОРИСЕМА=     ║ ") + std::string(15, ' ') + "\r\n";
  expected += std::string(14, ' ') + Cp(" ╚═══════════════════════════════════════════════╝ ") + std::string(15, ' ') + "\r\n";
  // Row 5 is still blank in the dump: the notice comes after it.
  for (int row = 4; row <= 24; ++row) expected += blanks + "\r\n";
  expected += "\x18/\x19" + Cp("-вверх/вниз Home/End-сам.верх/низ Enter-выбор Esc/F10-выход F1-Help") +
              std::string(10, ' ') + "\r\n";
  expected += "\r\n" + Cp("Ошибка N 2 в строке 10 ") + "\r\n" + rule + "\r\n";
  EXPECT_EQ(ReadFile(kCrashReportFileName), expected);

  // The notice: at the cursor, in the colours in force, the line ended.
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(*notice, "Возникла ошибка N  2  в строке 10 ");
  EXPECT_EQ(test::RowText(m.console, 5, 1, 34), *notice);
  EXPECT_EQ(m.console.At(5, 1).fg, 15);
  EXPECT_EQ(m.console.At(5, 34).bg, 0);
  EXPECT_EQ(m.console.CursorRow(), 6);
  EXPECT_EQ(m.console.CursorColumn(), 1);
  EXPECT_TRUE(term.tones.empty());
  EXPECT_EQ(term.keysRead, 0);
}

TEST_F(Handler, TwoUnexplainedFailuresLeaveTwoReportsOneAfterTheOther) {
  DrawMainScreen(m);
  m.console.MoveTo(6, 1);
  ASSERT_TRUE(FailUnder(m, error_line::kConsultation, RunTimeError(55)));
  const std::string first = ReadFile(kCrashReportFileName);
  const TextPage screenAtSecond = m.console.Page(0);  // now with the first notice on it
  ASSERT_TRUE(FailUnder(m, 777, RunTimeError(-3)));

  EXPECT_EQ(ReadFile(kCrashReportFileName), first + CrashReportBytes(screenAtSecond, -3, 777));
  EXPECT_EQ(test::RowText(m.console, 7, 1, 35), "Возникла ошибка N -3  в строке 777 ");
}

TEST_F(Handler, AFailureOfTheHandlerItselfEndsTheProgramWithAFarewell) {
  std::filesystem::create_directory(kCrashReportFileName);  // the report cannot be written
  const auto end = FailUnder(m, error_line::kConsultation, RunTimeError(2));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, "vandorisema: the failure handler itself failed (error 75 while handling error 2); the program ends.");
}

// A terminal that is gone as soon as a key is awaited.
struct LostTerminal final : Terminal {
  void Present(const DisplayState&) override {}
  std::optional<TermKey> ReadKey(bool) override { throw StopRequested(0); }
  void Bell() override {}
  void Tone(int, int, bool) override {}
};

TEST_F(Handler, ALostTerminalPassesThroughTheHandler) {
  LostTerminal lost;
  ProgramState state(lost, clock);
  EXPECT_THROW(HandleRunTimeError(state, RunTimeError(53)), StopRequested);
}

struct Program : ::testing::Test {
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
  test::RecordingTerminal term;
  VirtualClock clock;
  test::FakePrinter printer;
  Session s{term, clock, printer};

  void ScriptBoxTitleAndClosing() {
    // The box, the title screen, the age list left with Esc, then the closing drawing
    // (whose polls find nothing).
    term.fake.Type("a").Type("b").Esc().Idle(1000).Type("c");
  }
  void ExpectTitleScreen(const test::RecordingTerminal::Shown& shown) {
    EXPECT_EQ(shown.mode, DisplayMode::Text);
    EXPECT_EQ(test::RowText(shown.text, 25, 5, 43), "Когда прочтете, нажмите любую клавишу !");
    EXPECT_EQ(test::RowText(shown.text, 12, 19, 62), std::string(44, ' '));  // the box is gone
  }
};

TEST_F(Program, WithoutTheNormsFileTheBoxOfError53ComesFirstThenTheTitleScreen) {
  ScriptBoxTitleAndClosing();
  EXPECT_EQ(RunProgram(s).farewell, "");
  ASSERT_EQ(term.atKeyWaits.size(), 4u);
  EXPECT_EQ(test::RowText(term.atKeyWaits[0].text, 12, 26, 56), "File not found (Файл не найден)");
  EXPECT_EQ(test::RowText(term.atKeyWaits[0].text, 13, 22, 60), "По заданному маршруту и имени файла нет");
  ExpectTitleScreen(term.atKeyWaits[1]);
  EXPECT_EQ(test::RowText(term.atKeyWaits[2].text, 6, 29, 52), " ║  Выбеpите возpаст  ║ ");
  EXPECT_EQ(term.atKeyWaits[3].mode, DisplayMode::Graphics);
  EXPECT_EQ(term.fake.tones.size(), 4u);
  for (const auto& row : s.norms.entries)
    for (float entry : row) EXPECT_EQ(entry, 0.0f);
  EXPECT_FALSE(std::filesystem::exists(kCrashReportFileName));
}

TEST_F(Program, AShortNormsFileShowsTheBoxOfError62AndKeepsTheEntriesRead) {
  dir.Write(kNormsFileName, "1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n0.5,1.5\r\n");
  ScriptBoxTitleAndClosing();
  EXPECT_EQ(RunProgram(s).farewell, "");
  ASSERT_EQ(term.atKeyWaits.size(), 4u);
  EXPECT_EQ(test::RowText(term.atKeyWaits[0].text, 12, 30, 51), "Input past end of file");
  EXPECT_EQ(test::RowText(term.atKeyWaits[0].text, 13, 26, 56), "Попытка ввода после конца файла");
  ExpectTitleScreen(term.atKeyWaits[1]);
  for (int age = 1; age <= 14; ++age) EXPECT_EQ(s.norms.N(1, age), static_cast<float>(age)) << age;
  EXPECT_EQ(s.norms.N(2, 1), 0.5f);
  EXPECT_EQ(s.norms.N(2, 2), 1.5f);
  EXPECT_EQ(s.norms.N(2, 3), 0.0f);
  EXPECT_EQ(s.norms.N(5, 14), 0.0f);
}

// A file failure is always explained, even one the table has no closer row for than
// "Path/File access error": here a norms file that is a link to itself.
TEST_F(Program, ANormsFileThatCannotBeReachedIsExplainedNotReported) {
  std::filesystem::create_symlink(kNormsFileName, kNormsFileName);
  ScriptBoxTitleAndClosing();
  EXPECT_EQ(RunProgram(s).farewell, "");
  ASSERT_EQ(term.atKeyWaits.size(), 4u);
  EXPECT_EQ(test::RowText(term.atKeyWaits[0].text, 12, 29, 50), "Path/File access error");
  EXPECT_EQ(test::RowText(term.atKeyWaits[0].text, 13, 26, 54), "Ошибка в пути доступа к файлу");
  ExpectTitleScreen(term.atKeyWaits[1]);
  EXPECT_FALSE(std::filesystem::exists(kCrashReportFileName));
}

}  // namespace
}  // namespace vand
