#pragma once
// The scripted terminal, keeping a copy of every page it was shown and of the screen as it
// stood at each wait for a key, so that a test can look at the screen as the user saw it.

#include <vector>

#include "support/fakes.h"

namespace vand::test {

class RecordingTerminal final : public Terminal {
 public:
  void Present(const DisplayState& display) override {
    fake.Present(display);
    if (display.text) frames.push_back(*display.text);
  }
  std::optional<TermKey> ReadKey(bool wait) override {
    if (wait) atKeyWaits.push_back({fake.lastDisplay.mode, fake.lastText});
    return fake.ReadKey(wait);
  }
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override {
    return fake.ReadKeyWithin(timeout);
  }
  void Bell() override { fake.Bell(); }
  void Tone(int hertz, int ticks, bool startsRun) override { fake.Tone(hertz, ticks, startsRun); }

  struct Shown {
    DisplayMode mode;
    TextPage text;  // page 0
  };

  FakeTerminal fake;  // the script, the bells and the tones
  std::vector<TextPage> frames;
  std::vector<Shown> atKeyWaits;
};

inline int CellsThatDiffer(const TextPage& a, const TextPage& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
  return n;
}

}  // namespace vand::test
