#pragma once
// The accessory keys F1, F2 and F3 of the dialogue's steps and of the output: the step
// hands its marker to the handler, which opens the help on the step's topic, the screen
// saver or the calculator, and returns with the step's screen back as it was.

#include <functional>
#include <string_view>

#include "ui/help_topics.h"
#include "ui/keys.h"

namespace vand {

using AccessoryKeyHandler = std::function<void(char marker, HelpTopic topic, bool keepListState)>;

// The marker of F1, F2 or F3 alone: the step's accessory key.
inline bool IsAccessoryKey(std::string_view key) {
  return IsKey(key, kF1Marker) || IsKey(key, kF2Marker) || IsKey(key, kF3Marker);
}

}  // namespace vand
