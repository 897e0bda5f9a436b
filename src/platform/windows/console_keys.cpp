#include "platform/windows/console_keys.h"

#include "text/cp866.h"

namespace vand::win {

std::optional<TermKey> KeyOfEvent(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return std::nullopt;
  const WORD vk = key.wVirtualKeyCode;
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (vk >= VK_F1 && vk <= VK_F12) return ExtendedKey(scan::F(vk - VK_F1 + 1));
  // AltGr is Ctrl+Alt on Windows and types characters; only a plain Alt means the F-keys.
  if (alt && !ctrl) {
    switch (vk) {
      case '1': return ExtendedKey(scan::kF1);
      case '2': return ExtendedKey(scan::kF2);
      case '3': return ExtendedKey(scan::kF3);
      case '0': return ExtendedKey(scan::kF10);
      default: break;
    }
  }
  // The cursor keys, also those of the keypad with Num Lock off, which send them.
  switch (vk) {
    case VK_UP: return ExtendedKey(scan::kUp);
    case VK_DOWN: return ExtendedKey(scan::kDown);
    case VK_LEFT: return ExtendedKey(scan::kLeft);
    case VK_RIGHT: return ExtendedKey(scan::kRight);
    case VK_HOME: return ExtendedKey(scan::kHome);
    case VK_END: return ExtendedKey(scan::kEnd);
    case VK_PRIOR: return ExtendedKey(scan::kPgUp);
    case VK_NEXT: return ExtendedKey(scan::kPgDn);
    case VK_INSERT: return ExtendedKey(scan::kIns);
    case VK_DELETE: return ExtendedKey(scan::kDel);
    case VK_CLEAR: return ExtendedKey(76);  // the keypad's 5
    case VK_RETURN: return CharKey(13);
    case VK_ESCAPE: return CharKey(27);
    case VK_BACK: return CharKey(8);
    case VK_TAB: return CharKey(9);
    default: break;
  }
  const wchar_t ch = key.uChar.UnicodeChar;
  if (ch == 0) return std::nullopt;  // a modifier alone, or a key with no character
  const std::optional<std::uint8_t> code = UnicodeToCp866(static_cast<char32_t>(ch));
  if (!code) return std::nullopt;
  return CharKey(*code);
}

}  // namespace vand::win
