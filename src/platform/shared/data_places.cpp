#include "platform/data_places.h"

#include <algorithm>

#include "platform/shared/paths.h"

namespace vand {

namespace {

constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";
constexpr std::string_view kOwnFolder = "vandorisema";

bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

void Add(std::vector<std::string>& dirs, std::string dir) {
  if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
}

}  // namespace

std::vector<std::string> DataDirectories(const DataEnvironment& env) {
  std::vector<std::string> dirs;
  if (env.xdgDataHome && IsAbsolute(*env.xdgDataHome)) {
    Add(dirs, JoinPath(*env.xdgDataHome, kOwnFolder));
  } else if (env.home && IsAbsolute(*env.home)) {
    Add(dirs, JoinPath(JoinPath(*env.home, ".local/share"), kOwnFolder));
  }

  std::string_view list = env.xdgDataDirs && !env.xdgDataDirs->empty() ? std::string_view(*env.xdgDataDirs)
                                                                        : kDefaultDataDirs;
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (IsAbsolute(entry)) Add(dirs, JoinPath(entry, kOwnFolder));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }

  // Only a program installed as <prefix>/bin/vandorisema has a share/vandorisema of
  // its own; a build tree or a copy elsewhere has none.
  if (env.executable && IsAbsolute(*env.executable)) {
    // The folder the program's file sits in, and that folder's parent: the prefix of an
    // installed program is the parent of its bin.
    const std::string bin(WithoutTrailingSlashes(DirectoryOf(WithoutTrailingSlashes(*env.executable))));
    if (BaseOf(bin) == "bin") Add(dirs, JoinPath(JoinPath(DirectoryOf(bin), "share"), kOwnFolder));
  }
  return dirs;
}

std::vector<std::string> DataFileCandidates(std::string_view name, const std::vector<std::string>& directories) {
  std::vector<std::string> paths{std::string(name)};
  for (const std::string& dir : directories) paths.push_back(JoinPath(dir, name));
  return paths;
}

}  // namespace vand
