#include "platform/data_lookup.h"
#include "platform/data_places.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/environment.h"

namespace vand {

namespace {

std::optional<std::string> OwnExecutable() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

DataEnvironment ReadDataEnvironment() {
  return {EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("XDG_DATA_DIRS"), EnvironmentValue("HOME"), OwnExecutable()};
}

std::string DataFiles::PathOf(std::string_view name) const {
  const std::vector<std::string> candidates = DataFileCandidates(name, directories);
  struct stat st{};
  if (::lstat(candidates.front().c_str(), &st) == 0) return candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (::stat(candidates[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidates[i];
  return candidates.front();
}

DataFiles SystemDataFiles() { return {DataDirectories(ReadDataEnvironment())}; }

}  // namespace vand
