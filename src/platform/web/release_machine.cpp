// The program on a web page.
#include "platform/release_machine.h"

#include "platform/messages.h"
#include "text/cp866.h"

namespace vand {

std::string_view ReleaseMachine() { return "для браузера."_cp; }

// The page is the program's only screen: no --window. Its help is read only where the
// program runs under node, on the machine's own files.
const MachineHelp& HelpOfMachine() {
  static const MachineHelp kHelp{
      false, "[--help | --version]\n", "",
      MessageText("The norms (baza.dat) and the help (valthelp.dat) are read from the working\n"
                  "folder, which the browser keeps for the page; a file missing there is the\n"
                  "one shipped with the page. Results are saved under the name typed in the\n"
                  "working folder, and offered as a download under the same name.\n")};
  return kHelp;
}

}  // namespace vand
