// The data places of a page: the working folder, then the places of a POSIX system under
// the page's own home, where the page puts the shipped norms and help
// (/usr/share/vandorisema); under node, those of the machine it runs on.
#include <sys/stat.h>

#include "platform/data_lookup.h"
#include "platform/data_places.h"
#include "platform/shared/environment.h"

namespace vand {

// A page has no path of its own.
DataEnvironment ReadDataEnvironment() {
  return {EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("XDG_DATA_DIRS"), EnvironmentValue("HOME"),
          std::nullopt};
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
