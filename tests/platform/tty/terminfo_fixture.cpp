#include "platform/tty/terminfo_fixture.h"

#include <ncurses.h>
#include <term.h>

#include <stdexcept>

namespace vand::test {

TermCaps CapsOf(const std::string& name) {
  int err = 0;
  if (setupterm(name.c_str(), 2, &err) != OK) throw std::runtime_error("no terminfo entry for " + name);
  TermCaps caps = CapsOfCurrentTerminal();
  del_curterm(cur_term);
  return caps;
}

}  // namespace vand::test
