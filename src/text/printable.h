#pragma once
// What a message may quote of a text that came from outside (an argument, a name): only
// printable characters of valid UTF-8, so that nothing quoted can drive the terminal.

#include <string>
#include <string_view>

namespace vand {

// The text with every control character (C0, DEL, and the C1 controls an 8-bit terminal
// obeys as CSI, OSC and the like), every byte that is no UTF-8, every overlong form and
// every surrogate shown as '?'; printable text of any script stays as it is.
std::string PrintableText(std::string_view text);

}  // namespace vand
