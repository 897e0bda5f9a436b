#include "platform/release_machine.h"

#include "platform/messages.h"
#include "text/cp866.h"

namespace vand {

std::string_view ReleaseMachine() { return "для консолей Windows."_cp; }

// The console is the program's only screen here: no --window.
const MachineHelp& HelpOfMachine() {
  static const MachineHelp kHelp{
      false, "[--help | --version]\n", "",
      MessageText("The norms (baza.dat) and the help (valthelp.dat) are read from the working\n"
                  "folder; a file missing there is looked for in %APPDATA%\\Vandorisema, then in\n"
                  "%PROGRAMDATA%\\Vandorisema, then in the program's own folder. Results are saved\n"
                  "under the name typed: a bare name in the working folder (Documents\\Vandorisema\n"
                  "when started from the Start menu), a name with a path where the path leads.\n"
                  "\n"
                  "See README.txt beside the program for the keys and the files.\n")};
  return kHelp;
}

}  // namespace vand
