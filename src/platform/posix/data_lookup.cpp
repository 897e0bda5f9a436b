#include "platform/data_places.h"

#include <limits.h>
#include <unistd.h>

#include "platform/shared/environment.h"

namespace vand {

namespace {

std::optional<std::string> OwnExecutable() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error, so a full buffer is taken as cut.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

DataEnvironment ReadDataEnvironment() {
  // The order must match the fields of DataEnvironment, which all share one type.
  return {EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("XDG_DATA_DIRS"), EnvironmentValue("HOME"), OwnExecutable()};
}

}  // namespace vand
