// Replies of the terminal and keys the program has no use for, typed into the age list of
// a real pseudo-terminal: none of them is taken for Esc, so the consultation goes on.

#include <gtest/gtest.h>

#include <string>

#include "support/consultation_keys.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

TEST(EscapeSequencesE2e, RepliesAndUnknownSequencesNeverEndTheConsultation) {
  TempDir dir;
  dir.CopyData("baza.dat");
  dir.CopyData("valthelp.dat");
  PtySession pty;
  pty.Start({VAND_BINARY}, dir.Path());
  ConsultationKeys keys;
  ASSERT_TRUE(PlayConsultation(pty, keys, ConsultationScreen::Title, ConsultationScreen::AgeList));
  ASSERT_TRUE(pty.WaitForQuiet(150ms));
  const char* sequences[] = {
      "\x1b[I", "\x1b[O", "\x1b[200~", "\x1b[201~", "\x1b[?64;1;2;6;22c", "\x1b[>41;390;0c", "\x1b[25;80R",
      "\x1b[M !!", "\x1b[<0;12;5M", "\x1b]11;rgb:0000/0000/0000\a", "\x1b" "x", "\x1b[25~", "\x1bOj",
  };
  for (const char* s : sequences) {
    SCOPED_TRACE(testing::PrintToString(std::string(s)));
    pty.Send(s);
    ASSERT_TRUE(pty.WaitForQuiet(150ms));
    ASSERT_TRUE(ListRowHighlighted(pty, 9)) << pty.ScreenText();
    ASSERT_NE(pty.ScreenText().find("Выбеpите возpаст"), std::string::npos) << pty.ScreenText();
  }
  // The list still answers its keys.
  pty.SendKey(Key::Down);
  EXPECT_TRUE(pty.WaitFor([&](const PtySession&) { return ListRowHighlighted(pty, 10); }, 5s)) << pty.ScreenText();
}

}  // namespace
}  // namespace vand::test
