// What follows an Esc that is no known key: a reply of the terminal, read whole and passed
// over, or some key the program does not use, read whole and answered with a beep.

#include <gtest/gtest.h>

#include <string>

#include "platform/tty/key_decoding.h"

namespace vand {
namespace {

using State = EscapeSequence::State;

// Feeds the bytes after the Esc; the state after the last one, and whether an earlier
// one already ended the sequence.
State FeedAll(std::u32string_view bytes, bool& endedEarly) {
  EscapeSequence seq;
  State st = State::Incomplete;
  endedEarly = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    st = seq.Feed(bytes[i]);
    if (st != State::Incomplete && i + 1 < bytes.size()) endedEarly = true;
  }
  return st;
}

TEST(EscapeSequence, RepliesAndUnknownKeysAreReadWhole) {
  const struct {
    const char* what;
    std::u32string bytes;  // after the Esc
    State state;
  } cases[] = {
      {"Alt+x", U"x", State::Unknown},
      {"Alt+Cyrillic", U"ж", State::Unknown},
      {"focus in", U"[I", State::Reply},
      {"focus out", U"[O", State::Reply},
      {"paste begins", U"[200~", State::Reply},
      {"paste ends", U"[201~", State::Reply},
      {"primary device attributes", U"[?64;1;2;6;9;15;18;21;22c", State::Reply},
      {"secondary device attributes", U"[>41;390;0c", State::Reply},
      {"cursor position", U"[25;80R", State::Reply},
      {"old mouse report", U"[M !!", State::Reply},
      {"SGR mouse press", U"[<0;12;5M", State::Reply},
      {"SGR mouse release", U"[<0;12;5m", State::Reply},
      {"mode report", U"[?1036;2$y", State::Reply},
      {"OSC colour reply ended by BEL", U"]11;rgb:0000/0000/0000\a", State::Reply},
      {"OSC ended by ST", U"]10;rgb:ffff/ffff/ffff\x1b\\", State::Reply},
      {"DCS reply", U"P1$r0m\x1b\\", State::Reply},
      {"an unknown CSI key", U"[25~", State::Unknown},
      {"Ctrl+Up", U"[1;5A", State::Unknown},
      {"an unknown SS3 key", U"Oj", State::Unknown},
      {"a control inside a CSI", U"[1\n", State::Unknown},
  };
  for (const auto& c : cases) {
    bool early = false;
    EXPECT_EQ(FeedAll(c.bytes, early), c.state) << c.what;
    EXPECT_FALSE(early) << c.what << ": ended before its last byte";
  }
}

TEST(EscapeSequence, UnendedOnesAreBoundedAndCutShortIsUnknown) {
  EscapeSequence osc;
  State st = osc.Feed(U']');
  for (int i = 0; i < 5000 && st == State::Incomplete; ++i) st = osc.Feed(U'x');
  EXPECT_EQ(st, State::Unknown);
  EscapeSequence csi;
  st = csi.Feed(U'[');
  for (int i = 0; i < 100 && st == State::Incomplete; ++i) st = csi.Feed(U'1');
  EXPECT_EQ(st, State::Unknown);
  EscapeSequence started;
  started.Feed(U'[');
  EXPECT_EQ(started.CutShort(), State::Unknown);
  EXPECT_EQ(EscapeSequence{}.CutShort(), State::Incomplete);  // an Esc alone is the Esc key
}

}  // namespace
}  // namespace vand
