#include "core/startup.h"

#include <new>
#include <string>

#include "core/dialogue.h"
#include "core/failure_handler.h"
#include "core/norms_file.h"
#include "platform/release_machine.h"
#include "text/cp866.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace vand {

namespace {

// The release line between the frame's sides: the version and the machine, in 32
// characters with a blank on each side.
std::string ReleaseLine() {
  std::string text = std::string("Версия 2.0 "_cp) + std::string(ReleaseMachine());
  text.resize(32, ' ');
  return std::string("           │ "_cp) + text + std::string(" │           "_cp);
}

void ShowTitleScreen(ProgramState& m) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  Console& c = m.console;
  c.SetTextMode();
  c.SetColour(DosColour::Yellow, DosColour::Black);
  c.ClearScreen();
  WriteLines(c, 3, 14,
             {"┌────────────────────────────────────────────────────────┐"_cp,
              "│ Расчет коррекции электролитного баланса                │"_cp,
              "│                                                        │"_cp,
              "│                                                        │"_cp,
              "└──────────┬──────────────────────────────────┬──────────┘"_cp,
              ReleaseLine(),
              "           └──────────────────────────────────┘           "_cp});
  c.WriteAt(5, 21, "Суточная потребность, дефицит и доза раствора"_cp);
  c.WriteAt(6, 21, "для 14 групп "_cp);
  c.WriteText("возраста."_cp);
  c.SetColour(DosColour::Cyan, DosColour::Blue);
  c.WriteAt(25, 1, std::string(80, ' '));
  c.SetColour(DosColour::Yellow, DosColour::Blue);
  c.WriteAt(25, 5, "Когда прочтете, нажмите любую клавишу !"_cp);
  WaitKey(m);
}

// The restart point: colour scheme, title screen, then the consultation.
void RunFromTitle(Session& s) {
  ProgramState& m = s.state;
  // A failed stretch leaves its number behind; without the reset the title screen's mark would
  // restore that stale number when it ends.
  m.errorLine.Reset();
  m.colours = ColourScheme{DosColour::LightGrey, DosColour::Magenta, DosColour::Blue, DosColour::Cyan};
  ShowTitleScreen(m);
  RunConsultation(s);
}

}  // namespace

ProgramEnd RunProgram(Session& s) {
  ProgramState& m = s.state;
  bool normsTried = false;
  for (;;) {
    try {
      if (!normsTried) {
        // The norms file is read once; a restart works with whatever it gave.
        normsTried = true;
        LoadNormsTable(m, s.norms);
      }
      RunFromTitle(s);
      return {};
    } catch (const RunTimeError& failure) {
      if (auto end = HandleRunTimeError(m, failure)) return {*end};
    } catch (const std::bad_alloc&) {
      // Number 7 is the table's out-of-memory row, so this failure can be explained like a
      // RunTimeError.
      if (auto end = HandleRunTimeError(m, RunTimeError(7))) return {*end};
    }
  }
}

}  // namespace vand
