#include "accessories/help_viewer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "accessories/calculator.h"
#include "accessories/screen_saver.h"
#include "errors/file_io.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {

namespace {

constexpr Rect kWindow{5, 4, 73, 17};
constexpr int kTextColumn = 6;
// Frame and text alike; the light magenta background shows magenta.
constexpr DosColour kWindowForeground = DosColour::LightCyan, kWindowBackground = DosColour::LightMagenta;

// The help file for reading only: nothing is created. A file that is not there leaves
// every line blank; any other failure goes on to the handler.
std::optional<InputFile> OpenHelpFile(const DataFiles& places) {
  try {
    return std::optional<InputFile>(std::in_place, places.PathOf(kHelpFileName));
  } catch (const RunTimeError& failure) {
    if (failure.ErrorNumber() != 53) throw;
    return std::nullopt;
  }
}

// Line i of the topic is its record firstRecord + i - 1; what lies past the end of the
// file reads as zero bytes, which show blank.
std::vector<std::string> LoadTopic(std::optional<InputFile>& file, const HelpTopic& topic, int lineCount) {
  std::vector<std::string> lines(static_cast<std::size_t>(lineCount), std::string(kHelpLineLength, '\0'));
  if (!file) return lines;
  for (int i = 0; i < lineCount; ++i) {
    const long long record = topic.firstRecord + i;
    file->ReadAt((record - 1) * kHelpRecordSize, lines[i].data(), kHelpLineLength);
  }
  return lines;
}

}  // namespace

HelpScroll ScrollHelp(const HelpWindowState& window, Key key) {
  const int lastFirst = std::max(window.lineCount - kHelpTextRows, 0);
  int s = window.firstShown;
  if (!key.extended) return {window.firstShown, true};
  switch (key.code) {
    case scan::kUp: s = std::max(s - 1, 0); break;
    case scan::kDown: s = std::min(s + 1, lastFirst); break;
    case scan::kHome: s = 0; break;
    case scan::kEnd: s = lastFirst; break;
    case scan::kPgUp: s = std::max(s - kHelpTextRows, 0); break;
    case scan::kPgDn: s = std::min(s + kHelpTextRows, lastFirst); break;
    default: return {window.firstShown, true};
  }
  return {s, false};
}

HelpWindowState ShowHelp(ProgramState& m, const HelpTopic& topic) {
  ErrorLineMark opening(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  c.AssignFunctionKey(scan::kF2, std::string(1, kF2Marker));
  c.AssignFunctionKey(scan::kF3, std::string(1, kF3Marker));
  c.AssignFunctionKey(scan::kF10, std::string(1, kF10Marker));

  const int lineCount = std::max(topic.lastRecord - topic.firstRecord + 1, 0);
  HelpWindowState w{lineCount, 0};

  // The file stays open while the window is, though it is read only here.
  std::optional<InputFile> file = OpenHelpFile(m.dataFiles);
  const std::vector<std::string> lines = LoadTopic(file, topic, lineCount);
  const std::string blankLine(kHelpLineLength, ' ');  // below the end of a topic shorter than the window

  DrawFrame(m, kWindow, kWindowForeground, kWindowBackground);
  DrawHelpKeyBar(m);

  {
    ErrorLineMark display(m.errorLine, error_line::kHelpDisplay);
    for (;;) {
      c.SetColour(kWindowForeground, kWindowBackground);
      for (int j = 1; j <= kHelpTextRows; ++j) {
        const int line = w.firstShown + j;
        c.WriteAt(kWindow.top + j, kTextColumn, line <= lineCount ? lines[line - 1] : blankLine);
      }
      const Key key = WaitKey(m);
      if (key.extended) {
        ErrorLineMark mark(m.errorLine, error_line::kPollsAndMoves);
        const HelpScroll scroll = ScrollHelp(w, key);
        w.firstShown = scroll.firstShown;
        if (scroll.beep) c.Beep();
      } else if (key.Is(kF2Marker) || key.Is(kF3Marker)) {
        // The window waits on page 3 while the accessory runs over it.
        c.CopyPage(0, 3);
        if (key.Is(kF2Marker))
          RunScreenSaver(m);
        else
          RunCalculator(m);
        c.CopyPage(3, 0);
      } else if (key.Is(kF10Marker) || key.Is(kEscChar)) {
        break;
      } else {
        c.Beep();  // Enter, letters, digits and the F1 marker
      }
    }
  }
  return w;
}


}  // namespace vand
