#pragma once
// A key of the Windows console as the program's TermKey: the extended keys carry the DOS
// scan codes, a character its CP866 code; Alt+1, Alt+2, Alt+3 and Alt+0 stand for F1, F2,
// F3 and F10 as in the terminal and the window.

#include <windows.h>

#include <optional>

#include "platform/terminal.h"

namespace vand::win {

// nullopt for a key release, a lone modifier, or a character CP866 lacks.
std::optional<TermKey> KeyOfEvent(const KEY_EVENT_RECORD& key);

}  // namespace vand::win
