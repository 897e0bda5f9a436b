/*
 * Keeps the current screen, page 0, in page 2 while the accessory for the marker runs, then copies
 * it back; an unknown marker runs nothing.
 */
#include "core/accessory_keys.h"

#include "accessories/calculator.h"
#include "accessories/help_viewer.h"
#include "accessories/screen_saver.h"

namespace vand {

void HandleAccessoryKey(ProgramState& m, char marker, HelpTopic topic) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  Console& c = m.console;
  c.CopyPage(0, 2);
  if (marker == kF1Marker) {
    ShowHelp(m, topic);
  } else if (marker == kF2Marker) {
    RunScreenSaver(m);
  } else if (marker == kF3Marker) {
    RunCalculator(m);
  }
  c.CopyPage(2, 0);
}

}  // namespace vand
