#pragma once
// A command of the system run through the shell, its two streams and its exit status
// kept apart, for the tests of the installed files.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace vand::test {

struct CommandResult {
  int status = -1;  // the exit status, -1 when the command did not exit
  std::string out;
  std::string err;
};

// Quotes a word for the shell.
inline std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (const char ch : word) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

inline CommandResult RunCommand(const std::string& command) {
  TempDir streams;
  const std::string line = "(" + command + ") </dev/null >" + Quoted((streams / "out").string()) + " 2>" +
                           Quoted((streams / "err").string());
  const int raw = std::system(line.c_str());
  CommandResult result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = streams.Read("out");
  result.err = streams.Read("err");
  return result;
}

}  // namespace vand::test
