#include "platform/shared/paths.h"

namespace vand {

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string BaseOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  dir = WithoutTrailingSlashes(dir);
  if (dir.empty() || dir == ".") return std::string(name);
  std::string path(dir);
  if (path != "/") path += '/';
  path += name;
  return path;
}

}  // namespace vand
