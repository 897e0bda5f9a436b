// The closing drawing on a virtual clock: the same time as a line a millisecond, but the
// screen sent at most 60 times a second, and the whole figure at the end.

#include "core/closing_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/closing_figure.h"
#include "support/fake_machine.h"

namespace vand {
namespace {

TEST(ClosingDrawing, SendsAtMostSixtyFramesASecondAndTakesItsTime) {
  test::FakeMachine f;
  f.term.Idle(100000).Type("x");
  const auto start = f.clock.Now();
  DrawClosingFigure(f.m);
  const double seconds = std::chrono::duration<double>(f.clock.Now() - start).count();
  // A line a millisecond, as the drawing always took, then the wait for the key.
  EXPECT_GE(seconds, (kClosingFigurePoints - 1) / 1000.0);
  const int drawingFrames = f.term.presents;
  EXPECT_LE(drawingFrames, 2 + static_cast<int>((kClosingFigurePoints - 1) / 1000.0 * 60.0 + 1));
  EXPECT_GE(drawingFrames, 3);  // it still moves
  EXPECT_EQ(f.term.lastDisplay.mode, DisplayMode::Graphics);
  // The last frame holds the whole figure: its last point is lit.
  const Framebuffer& shown = *f.term.lastDisplay.graphics;
  EXPECT_GT(std::count(shown.begin(), shown.end(), 2), 100);
  EXPECT_TRUE(f.term.ScriptDone());
}

// Over a slow line the same figure is drawn without waiting between its lines: the line
// shows it growing. A key typed meanwhile is still taken and ignored.
TEST(ClosingDrawing, OverASlowLineIsDrawnAtOnceAndTheSame) {
  test::FakeMachine normal;
  normal.term.Idle(100000).Type("x");
  DrawClosingFigure(normal.m);

  test::FakeMachine slow;
  slow.term.slowLine = true;
  slow.term.Type("a").Idle(100000).Type("x");
  const auto start = slow.clock.Now();
  DrawClosingFigure(slow.m);
  EXPECT_LT(slow.clock.Now() - start, std::chrono::milliseconds(1));
  ASSERT_EQ(slow.term.lastDisplay.mode, DisplayMode::Graphics);
  EXPECT_TRUE(*slow.term.lastDisplay.graphics == *normal.term.lastDisplay.graphics);
  EXPECT_EQ(slow.term.keysRead, 2);
  EXPECT_TRUE(slow.term.ScriptDone());
}

}  // namespace
}  // namespace vand
