// The Linux program: the terminal and the window alike.
#include "platform/release_machine.h"

#include "platform/messages.h"
#include "text/cp866.h"

namespace vand {

std::string_view ReleaseMachine() { return "для терминалов Linux."_cp; }

const MachineHelp& HelpOfMachine() {
  static const MachineHelp kHelp{
      true, "[--window | --help | --version]\n",
      MessageText("  --window       show the program in a window of its own (SDL2) instead of the\n"
                  "                 terminal; chosen by itself when started without a terminal on\n"
                  "                 a desktop (DISPLAY or WAYLAND_DISPLAY set)\n"),
      MessageText("The norms (baza.dat) and the help (valthelp.dat) are read from the working\n"
                  "directory; a file missing there is looked for in $XDG_DATA_HOME/vandorisema\n"
                  "(~/.local/share/vandorisema), in the vandorisema folder of each directory of\n"
                  "$XDG_DATA_DIRS (/usr/local/share:/usr/share), and in the program's own\n"
                  "share/vandorisema. Results are saved under the name typed: a bare name in\n"
                  "the working directory, a name with a path where the path leads.\n"
                  "\n"
                  "See vandorisema(1) for the keys, the files and the environment.\n")};
  return kHelp;
}

}  // namespace vand
