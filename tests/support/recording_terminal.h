#pragma once
// The scripted terminal, keeping a copy of every page it was shown, so that a test can
// look at the screen as it stood at each wait.

#include <vector>

#include "support/fakes.h"

namespace vand::test {

class RecordingTerminal final : public Terminal {
 public:
  void Present(const DisplayState& display) override {
    fake.Present(display);
    if (display.text) frames.push_back(*display.text);
  }
  std::optional<TermKey> ReadKey(bool wait) override { return fake.ReadKey(wait); }
  std::optional<TermKey> ReadKeyWithin(std::chrono::microseconds timeout) override {
    return fake.ReadKeyWithin(timeout);
  }
  void Bell() override { fake.Bell(); }
  void Tone(int hertz, int ticks, bool startsRun) override { fake.Tone(hertz, ticks, startsRun); }

  FakeTerminal fake;  // the script, the bells and the tones
  std::vector<TextPage> frames;
};

inline int CellsThatDiffer(const TextPage& a, const TextPage& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
  return n;
}

}  // namespace vand::test
