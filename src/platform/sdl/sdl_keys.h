#pragma once
// A key pressed in the window as the console model knows it: SDL scancodes of the keys
// that type no text to DOS scan codes or control characters. Keys that type text come as
// SDL's text input instead and go through the code page table.

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/terminal.h"

namespace vand {

// nullopt for a key that types text (or a lone modifier): its text event follows.
// Alt+1, Alt+2, Alt+3 and Alt+0 stand for F1, F2, F3 and F10, as in the terminal.
std::optional<TermKey> KeyOfScancode(SDL_Scancode scancode, std::uint16_t modifiers);

// Alt+Enter: the window's own key, full screen and back; the program never sees it.
bool TogglesFullScreen(SDL_Scancode scancode, std::uint16_t modifiers);

}  // namespace vand
