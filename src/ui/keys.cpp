#include "ui/keys.h"

#include <chrono>

namespace vand {

void SetKeyMarkers(Console& console, bool withEnter) {
  const std::string enter = withEnter ? std::string(1, kEnterChar) : std::string();
  console.AssignFunctionKey(FunctionKey::F1, kF1Marker + enter);
  console.AssignFunctionKey(FunctionKey::F2, kF2Marker + enter);
  console.AssignFunctionKey(FunctionKey::F3, kF3Marker + enter);
  console.AssignFunctionKey(FunctionKey::F10, kF10Marker + enter);
}

void WaitKey(Machine& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  m.lastKey = m.console.WaitForKey();
}

int WaitKeyboard(Machine& m, Clock::Duration d) {
  ErrorLineMark mark(m.errorLine, error_line::kPollsAndMoves);
  m.console.AssignFunctionKey(FunctionKey::F3, std::string(1, kF3Marker));
  const std::string key = m.console.WaitKeyFor(d);
  if (IsKey(key, kF3Marker)) return 2;
  return key.empty() ? 0 : 1;
}

int PollKeyboard(Machine& m, double polls) {
  ErrorLineMark mark(m.errorLine, error_line::kPollsAndMoves);
  m.console.AssignFunctionKey(FunctionKey::F3, std::string(1, kF3Marker));
  for (int j = 1; j <= polls; ++j) {
    const std::string key = m.console.PollKey();
    if (IsKey(key, kF3Marker)) return 2;
    if (!key.empty()) return 1;
    // A real pause between two looks, so that polling never burns the processor.
    m.console.Pause(std::chrono::milliseconds(1));
  }
  return 0;
}

}  // namespace vand
