#include "platform/data_places.h"

#include <algorithm>

namespace vand {

namespace {

constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";
constexpr std::string_view kOwnFolder = "vandorisema";

bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string Join(std::string_view dir, std::string_view name) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  std::string path(dir);
  if (path != "/") path += '/';
  path += name;
  return path;
}

void Add(std::vector<std::string>& dirs, std::string dir) {
  if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
}

// The folder the program's file sits in, and that folder's parent: the prefix of an
// installed program is the parent of its bin.
std::string_view Parent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

std::string_view LastPart(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> DataDirectories(const DataEnvironment& env) {
  std::vector<std::string> dirs;
  if (env.xdgDataHome && IsAbsolute(*env.xdgDataHome)) {
    Add(dirs, Join(*env.xdgDataHome, kOwnFolder));
  } else if (env.home && IsAbsolute(*env.home)) {
    Add(dirs, Join(Join(*env.home, ".local/share"), kOwnFolder));
  }

  std::string_view list = env.xdgDataDirs && !env.xdgDataDirs->empty() ? std::string_view(*env.xdgDataDirs)
                                                                        : kDefaultDataDirs;
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (IsAbsolute(entry)) Add(dirs, Join(entry, kOwnFolder));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }

  // Only a program installed as <prefix>/bin/vandorisema has a share/vandorisema of
  // its own; a build tree or a copy elsewhere has none.
  if (env.executable && IsAbsolute(*env.executable)) {
    const std::string_view bin = Parent(*env.executable);
    if (LastPart(bin) == "bin") Add(dirs, Join(Join(Parent(bin), "share"), kOwnFolder));
  }
  return dirs;
}

std::vector<std::string> DataFileCandidates(std::string_view name, const std::vector<std::string>& directories) {
  std::vector<std::string> paths{std::string(name)};
  for (const std::string& dir : directories) paths.push_back(Join(dir, name));
  return paths;
}

}  // namespace vand
