#include "ui/keys.h"

namespace vand {

void SetKeyMarkers(Console& console, bool withEnter) {
  const std::string enter = withEnter ? std::string(1, kEnterChar) : std::string();
  console.AssignFunctionKey(scan::kF1, kF1Marker + enter);
  console.AssignFunctionKey(scan::kF2, kF2Marker + enter);
  console.AssignFunctionKey(scan::kF3, kF3Marker + enter);
  console.AssignFunctionKey(scan::kF10, kF10Marker + enter);
}

void WaitKey(Machine& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  m.lastKey = m.console.TakeKey();
}

PollAnswer PollKeyboard(Machine& m, Clock::Duration d) {
  ErrorLineMark mark(m.errorLine, error_line::kPollsAndMoves);
  m.console.AssignFunctionKey(scan::kF3, std::string(1, kF3Marker));
  const std::string key = m.console.TakeKeyWithin(d);
  if (IsKey(key, kF3Marker)) return PollAnswer::Calculator;
  return key.empty() ? PollAnswer::NoKey : PollAnswer::Key;
}

}  // namespace vand
