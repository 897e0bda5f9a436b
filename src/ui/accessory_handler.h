#pragma once
// The accessory keys F1, F2 and F3 of the dialogue's steps and of the output: the step
// hands its marker to the handler, which opens the help on the step's topic, the screen
// saver or the calculator, and returns with the step's screen back as it was.

#include <functional>
#include <string_view>

#include "ui/help_topics.h"
#include "ui/keys.h"

namespace vand {

using AccessoryKeyHandler = std::function<void(char marker, HelpTopic topic)>;

// The marker of F1, F2 or F3: the step's accessory key.
inline bool IsAccessoryKey(Key key) { return key.Is(kF1Marker) || key.Is(kF2Marker) || key.Is(kF3Marker); }
// A prompt's answer that is the marker of F1, F2 or F3 alone.
inline bool IsAccessoryKey(std::string_view answer) {
  return answer.size() == 1 && IsAccessoryKey(Key::Character(answer[0]));
}

}  // namespace vand
