#include "core/closing_drawing.h"

#include <chrono>
#include <cmath>

#include "core/closing_figure.h"
#include "ui/keys.h"

namespace vand {

void DrawClosingFigure(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  c.SetGraphicsMode();
  auto x = [](int i) { return static_cast<int>(std::lround(2.0 * kClosingFigureX[i] + 60.0)); };
  auto y = [](int i) { return static_cast<int>(std::lround(150.0 - 2.0 * kClosingFigureY[i])); };
  // A line a millisecond, as always; but the screen is sent 30 times a second, each time
  // with all the lines drawn since: the figure grows as smoothly to the eye, and a cell
  // that one frame leaves half drawn is sent again half as often.
  Clock& clock = c.GetClock();
  constexpr Clock::Duration kFrame = std::chrono::microseconds(33333);
  Clock::Duration lastFrame = clock.Now() - kFrame;
  for (int i = 1; i < kClosingFigurePoints; ++i) {
    c.DrawLine(x(i - 1), y(i - 1), x(i), y(i), 2);
    if (clock.Now() - lastFrame >= kFrame) {
      lastFrame = clock.Now();
      PollKeyboard(m, std::chrono::milliseconds(1));  // a key typed meanwhile is taken and ignored
    } else {
      clock.Sleep(std::chrono::milliseconds(1));
    }
  }
  WaitKey(m);
}

}  // namespace vand
