#include "core/closing_drawing.h"

#include <algorithm>
#include <chrono>

#include "calc/whole_numbers.h"
#include "core/closing_figure.h"
#include "ui/keys.h"

namespace vand {

void DrawClosingFigure(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  c.SetGraphicsMode();
  auto x = [](int i) { return static_cast<int>(RoundedWhole(2.0 * kClosingFigureX[i] + 60.0)); };
  auto y = [](int i) { return static_cast<int>(RoundedWhole(150.0 - 2.0 * kClosingFigureY[i])); };
  // A line a millisecond, as always; but the screen is sent under 30 times a second, each time
  // with all the lines drawn since: the figure grows as smoothly to the eye, and a cell
  // that one frame leaves half drawn is sent again half as often. The frames fall on the
  // lines of the figure, not on how long a sleep happened to take, so that the drawing
  // sends the same frames every time and ends when its last line is due.
  Clock& clock = c.GetClock();
  constexpr int kLinesAFrame = 34;  // 34 ms: the first whole millisecond past 1/30 s
  const Clock::Duration start = clock.Now();
  constexpr int kLastLine = kClosingFigurePoints - 1;
  // Over a slow line the figure's bytes take longer than its drawing: it is drawn at
  // once, a key still taken after each line, and the line shows it growing.
  const bool atOnce = c.SlowLine();
  for (int i = 1; i <= kLastLine; ++i) {
    c.DrawLine(x(i - 1), y(i - 1), x(i), y(i), 2);
    if (atOnce) {
      PollKeyboard(m, Clock::Duration::zero());
      continue;
    }
    if ((i - 1) % kLinesAFrame != 0 && i != kLastLine) continue;
    // The frame shows line i when it is due, and holds until the next frame's first line is;
    // a key typed meanwhile is taken and ignored, without cutting the frame short.
    const Clock::Duration due = start + std::chrono::milliseconds(std::min(i - 1 + kLinesAFrame, kLastLine));
    do {
      PollKeyboard(m, std::max(due - clock.Now(), Clock::Duration::zero()));
    } while (clock.Now() < due);
  }
  WaitKey(m);
}

}  // namespace vand
