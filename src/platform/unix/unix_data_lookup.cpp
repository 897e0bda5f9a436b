#include <sys/stat.h>

#include "platform/data_lookup.h"
#include "platform/data_places.h"

namespace vand {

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
