#pragma once
// Key strings, the function-key markers and the key waits.

#include <string_view>

#include "ui/program_state.h"

namespace vand {

// The markers that F1, F2, F3 and F10 deliver, as CP866 characters.
inline constexpr char kF1Marker = '\xDB';   // █ help
inline constexpr char kF2Marker = '\xDC';   // ▄ screen saver
inline constexpr char kF3Marker = '\xDD';   // ▌ calculator
inline constexpr char kF10Marker = '\xF7';  // ў back

// A prompt's answer that is the character c alone: a marker ends a line with its Enter.
inline bool IsKey(std::string_view answer, char c) { return answer.size() == 1 && answer[0] == c; }

// F1, F2, F3 and F10 get their markers; withEnter adds Enter after each, for line reads.
void SetKeyMarkers(Console& console, bool withEnter);

// Waits for a key and hands it over.
Key WaitKey(ProgramState& m);

// What a look at the keyboard found.
enum class PollAnswer {
  NoKey,       // none came in time
  Key,         // a key other than the F3 marker, taken
  Calculator,  // the F3 marker: open the calculator
};

// Looks at the keyboard for up to `d`, sleeping until a key comes or the time is up. The
// screen saver's and the closing drawing's step; the caller gives F3 its marker.
PollAnswer PollKeyboard(ProgramState& m, Clock::Duration d);

}  // namespace vand
