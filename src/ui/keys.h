#pragma once
// Key strings, the function-key markers and the key waits.

#include <string>
#include <string_view>

#include "ui/machine.h"

namespace vand {

// The markers that F1, F2, F3 and F10 deliver, as CP866 characters.
inline constexpr char kF1Marker = '\xDB';   // █ help
inline constexpr char kF2Marker = '\xDC';   // ▄ screen saver
inline constexpr char kF3Marker = '\xDD';   // ▌ calculator
inline constexpr char kF10Marker = '\xF7';  // ў back

inline bool IsKey(std::string_view key, char c) { return key.size() == 1 && key[0] == c; }
inline bool IsExtended(std::string_view key) { return key.size() != 1; }

// F1, F2, F3 and F10 get their markers; withEnter adds Enter after each, for line reads.
void SetKeyMarkers(Console& console, bool withEnter);

// Waits for a key and leaves its string in lastKey.
void WaitKey(Machine& m);

// What a look at the keyboard found.
enum class PollAnswer {
  NoKey,       // none came in time
  Key,         // a key other than F3, taken
  Calculator,  // the F3 marker: open the calculator
};

// Looks at the keyboard for up to `d`, sleeping until a key comes or the time is up,
// with F3 carrying its bare marker. The screen saver's and the closing drawing's step.
PollAnswer PollKeyboard(Machine& m, Clock::Duration d);

}  // namespace vand
