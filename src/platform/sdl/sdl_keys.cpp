#include "platform/sdl/sdl_keys.h"

namespace vand {

std::optional<TermKey> KeyOfScancode(SDL_Scancode sc, std::uint16_t mod) {
  // Tested before the modifiers, so Shift, Ctrl or Alt with a function key gives the plain one;
  // F12 is 11 past F1 and passes 12.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return ExtendedKey(scan::F(sc - SDL_SCANCODE_F1 + 1));
  if (mod & KMOD_ALT) {
    switch (sc) {
      case SDL_SCANCODE_1: return ExtendedKey(scan::kF1);
      case SDL_SCANCODE_2: return ExtendedKey(scan::kF2);
      case SDL_SCANCODE_3: return ExtendedKey(scan::kF3);
      case SDL_SCANCODE_0: return ExtendedKey(scan::kF10);
      default: break;
    }
  }
  // Scancodes are key positions, so Ctrl+C gives 1 + 2 = 3 under a Cyrillic layout too. With Alt
  // also held, the letter is left to text input.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return CharKey(static_cast<std::uint8_t>(1 + sc - SDL_SCANCODE_A));
  // The keypad's digits move the cursor while Num Lock is off.
  const bool keypadMoves = !(mod & KMOD_NUM);
  switch (sc) {
    case SDL_SCANCODE_UP: return ExtendedKey(scan::kUp);
    case SDL_SCANCODE_DOWN: return ExtendedKey(scan::kDown);
    case SDL_SCANCODE_LEFT: return ExtendedKey(scan::kLeft);
    case SDL_SCANCODE_RIGHT: return ExtendedKey(scan::kRight);
    case SDL_SCANCODE_HOME: return ExtendedKey(scan::kHome);
    case SDL_SCANCODE_END: return ExtendedKey(scan::kEnd);
    case SDL_SCANCODE_PAGEUP: return ExtendedKey(scan::kPgUp);
    case SDL_SCANCODE_PAGEDOWN: return ExtendedKey(scan::kPgDn);
    case SDL_SCANCODE_INSERT: return ExtendedKey(scan::kIns);
    case SDL_SCANCODE_DELETE: return ExtendedKey(scan::kDel);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    // Here rather than with the keypad below, so it works whatever Num Lock says.
    case SDL_SCANCODE_KP_ENTER: return CharKey(13);
    case SDL_SCANCODE_ESCAPE: return CharKey(27);
    case SDL_SCANCODE_BACKSPACE: return CharKey(8);
    case SDL_SCANCODE_TAB: return CharKey(9);
    default: break;
  }
  // With Num Lock on these keys fall through to nullopt, and their digits arrive as text.
  if (keypadMoves) {
    switch (sc) {
      case SDL_SCANCODE_KP_8: return ExtendedKey(scan::kUp);
      case SDL_SCANCODE_KP_2: return ExtendedKey(scan::kDown);
      case SDL_SCANCODE_KP_4: return ExtendedKey(scan::kLeft);
      case SDL_SCANCODE_KP_6: return ExtendedKey(scan::kRight);
      case SDL_SCANCODE_KP_7: return ExtendedKey(scan::kHome);
      case SDL_SCANCODE_KP_1: return ExtendedKey(scan::kEnd);
      case SDL_SCANCODE_KP_9: return ExtendedKey(scan::kPgUp);
      case SDL_SCANCODE_KP_3: return ExtendedKey(scan::kPgDn);
      case SDL_SCANCODE_KP_0: return ExtendedKey(scan::kIns);
      case SDL_SCANCODE_KP_PERIOD: return ExtendedKey(scan::kDel);
      case SDL_SCANCODE_KP_5: return ExtendedKey(scan::kKeypad5);
      default: break;
    }
  }
  return std::nullopt;
}

bool TogglesFullScreen(SDL_Scancode sc, std::uint16_t mod) {
  const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_RETURN2 || sc == SDL_SCANCODE_KP_ENTER;
  return enter && (mod & KMOD_ALT) && !(mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI));
}

}  // namespace vand
