#pragma once
// Where the program shows itself: in the terminal it was started from, or in a window of
// its own. `--window` asks for the window; a start without a terminal on standard input
// and output but with a desktop display (a menu entry) gets it too.

#include <functional>

namespace vand {

enum class Backend { Terminal, Window };

struct StartConditions {
  bool windowAsked = false;  // --window
  bool stdinIsTerminal = false;
  bool stdoutIsTerminal = false;
  std::function<const char*(const char*)> environment;  // getenv
};

Backend ChooseBackend(const StartConditions& start);

}  // namespace vand
