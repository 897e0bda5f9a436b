#pragma once
// One consultation typed into the real program in its pseudo-terminal, screen by screen:
// the keys for each screen from the title to the file name, each sent only once its
// screen shows, so that a key never reaches a screen it was not meant for.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"

namespace vand::test {

// The screens of a consultation, in the order the program shows them.
enum class ConsultationScreen { Title, AgeList, BodyMass, Hours, IonList, Concentration, Results, OutputList, FileName };

// The keys of one consultation. As it stands: age group 14 ("15 лет и более", the last of
// the list), 70 kg, 12 hours, sodium at 130 mmol/l, saved as result.txt; the sheet of the
// fixture sheet_sodium.txt.
struct ConsultationKeys {
  std::vector<Key> ageMoves{Key::End};   // in the age list, before Enter
  std::string mass = "70";
  std::string hours = "12";
  std::vector<Key> ionMoves{Key::Down};  // in the ion list, before Enter: sodium
  std::string concentration = "130";
  bool print = false;                    // the output list: print, or else save
  std::string fileName = "result.txt";
};

// Generous: the suite runs in parallel on small machines.
inline constexpr std::chrono::milliseconds kScreenWait{5000};

// Waits until the text shows; a failure shows the screen as it stands.
::testing::AssertionResult Shows(PtySession& pty, std::string_view utf8, std::chrono::milliseconds timeout = kScreenWait);
::testing::AssertionResult ShowsScreen(PtySession& pty, ConsultationScreen screen,
                                       std::chrono::milliseconds timeout = kScreenWait);

// Sends the keys that answer the screen.
void Answer(PtySession& pty, const ConsultationKeys& keys, ConsultationScreen screen);

// Waits for each screen from `from` on and answers it, up to `to`, which it waits for and
// leaves unanswered.
::testing::AssertionResult PlayConsultation(PtySession& pty, const ConsultationKeys& keys, ConsultationScreen from,
                                            ConsultationScreen to);

// The whole screen is `screen` again (ScreenText), as it stood before a box or a resize;
// a failure shows both.
::testing::AssertionResult ShowsAgain(PtySession& pty, const std::string& screen,
                                      std::chrono::milliseconds timeout = kScreenWait);

// The results screen of the consultation as ConsultationKeys has it: the age group, the
// mass, and the sodium figures.
::testing::AssertionResult ShowsSodiumResults(const PtySession& pty);

// The highlight of the age and ion lists: a blue background (#0000AA, which a 256-colour
// terminal shows as 19) in the list's column 34.
inline constexpr int kBlue256 = 19;
bool ListRowHighlighted(const PtySession& pty, int row);

// The cells of one row from column `from` to `to`, UTF-8.
std::string CellsText(const PtySession& pty, int row, int from, int to);

}  // namespace vand::test
