#include "core/accessory_keys.h"

#include "accessories/calculator.h"
#include "accessories/help_viewer.h"
#include "accessories/screen_saver.h"

namespace vand {

void HandleAccessoryKey(Machine& m, char marker, HelpTopic topic, bool keepListState) {
  ErrorLineMark mark(m.errorLine, error_line::kConsultation);
  Console& c = m.console;
  c.CopyPage(0, 2);
  if (marker == kF1Marker) {
    // The save area holds the list's seven numbers; its texts are not touched by the help.
    const ListViewState kept = m.list;
    ShowHelp(m, topic);
    if (keepListState) {
      m.list.top = kept.top, m.list.left = kept.left, m.list.width = kept.width, m.list.height = kept.height;
      m.list.itemCount = kept.itemCount, m.list.firstShown = kept.firstShown, m.list.selected = kept.selected;
    }
  } else if (marker == kF2Marker) {
    RunScreenSaver(m);
  } else if (marker == kF3Marker) {
    RunCalculator(m);
  }
  c.CopyPage(2, 0);
}

}  // namespace vand
