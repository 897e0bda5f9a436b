/*
 * Gives the function keys their marker strings and reads keys through the console.
 */
#include "ui/keys.h"

namespace vand {

void SetKeyMarkers(Console& console, bool withEnter) {
  // The added Enter makes ReadLine return at once; one-key reads take only the marker.
  const std::string enter = withEnter ? std::string(1, kEnterChar) : std::string();
  console.AssignFunctionKey(scan::kF1, kF1Marker + enter);
  console.AssignFunctionKey(scan::kF2, kF2Marker + enter);
  console.AssignFunctionKey(scan::kF3, kF3Marker + enter);
  console.AssignFunctionKey(scan::kF10, kF10Marker + enter);
}

Key WaitKey(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kKeysAndBars);
  return m.console.TakeKey();
}

PollAnswer PollKeyboard(ProgramState& m, Clock::Duration d) {
  ErrorLineMark mark(m.errorLine, error_line::kPollsAndMoves);
  const std::optional<Key> key = m.console.TakeKeyWithin(d);
  if (!key) return PollAnswer::NoKey;
  // Without its marker assigned, F3 arrives as a scan code and counts as Key.
  return key->Is(kF3Marker) ? PollAnswer::Calculator : PollAnswer::Key;
}

}  // namespace vand
