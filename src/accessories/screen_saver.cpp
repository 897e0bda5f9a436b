#include "accessories/screen_saver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

#include "accessories/calculator.h"
#include "calc/whole_numbers.h"
#include "ui/keys.h"

namespace vand {

namespace {

constexpr int kStars = 50;
// A star moves every 50 ms. Between two moves the program once looked at the keyboard
// fifty times, a millisecond each; now it waits once, up to 50 ms, and a key ends the
// wait at once.
constexpr auto kStarStep = std::chrono::milliseconds(50);

// Uniform numbers in [0, 1), a new sequence for every start of the saver.
class StarRandom {
 public:
  explicit StarRandom(double secondsSinceMidnight)
      : engine_(static_cast<std::uint32_t>(RoundedWhole(secondsSinceMidnight * 100))) {}
  // 32 random bits over 2^32: never 1, so the floors below stay on the screen.
  double Next() { return static_cast<double>(engine_() & 0xFFFFFFFFu) / 4294967296.0; }

 private:
  std::mt19937 engine_;
};

}  // namespace

void RunScreenSaver(ProgramState& m) {
  ErrorLineMark filling(m.errorLine, error_line::kConsultation);
  Console& c = m.console;
  c.AssignFunctionKey(scan::kF3, std::string(1, kF3Marker));
  c.SetColour(DosColour::Blue, DosColour::Black);
  c.ClearScreen();
  StarRandom random(c.GetClock().SecondsSinceMidnight());
  std::array<int, kStars> row{}, column{};

  // A star's colour is not kept: every drawing gives it a new one.
  auto place = [&](int i) {
    row[i] = static_cast<int>(25 * random.Next()) + 1;
    column[i] = static_cast<int>(80 * random.Next()) + 1;
    // One of the seven bright colours from light blue to white, which follow each other
    // in the palette.
    const int colour = static_cast<int>(7 * random.Next()) + static_cast<int>(DosColour::LightBlue);
    c.SetColour(static_cast<DosColour>(colour), DosColour::Black);
    c.WriteAt(row[i], column[i], "*");
  };

  for (int i = 0; i < kStars; ++i) place(i);

  {
    ErrorLineMark cycle(m.errorLine, error_line::kSaverCycle);
    for (bool running = true; running;) {
      for (int i = 0; i < kStars && running; ++i) {
        c.SetColour(DosColour::Black, DosColour::Black);
        c.WriteAt(row[i], column[i], " ");
        place(i);
        switch (PollKeyboard(m, kStarStep)) {
          case PollAnswer::Key: running = false; break;
          case PollAnswer::Calculator:
            c.CopyPage(0, 4);
            RunCalculator(m);
            c.CopyPage(4, 0);
            break;
          case PollAnswer::NoKey: break;
        }
      }
    }
  }
}

}  // namespace vand
