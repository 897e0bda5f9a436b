/*
 * Tries an explicit request first, then a terminal on both streams, then a desktop display, and
 * falls back to the terminal.
 */
#include "platform/posix/backend_choice.h"

namespace vand {

Backend ChooseBackend(const StartConditions& start) {
  if (start.windowAsked) return Backend::Window;
  if (start.stdinIsTerminal && start.stdoutIsTerminal) return Backend::Terminal;
  // An empty variable counts as unset.
  const auto set = [&](const char* name) {
    const char* value = start.environment ? start.environment(name) : nullptr;
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") ? Backend::Window : Backend::Terminal;
}

}  // namespace vand
