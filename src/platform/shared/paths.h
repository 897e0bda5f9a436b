#pragma once
// The parts of a path with '/' between its names, for the file layer and the data places.
// Pure: nothing here looks at the file system.

#include <string>
#include <string_view>

namespace vand {

// The path without the slashes that end it; the root "/" stays itself.
std::string_view WithoutTrailingSlashes(std::string_view path);

// What stands before the last slash: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(std::string_view path);

// What stands after the last slash: the whole of a bare name, nothing for a path that
// ends in a slash (which names a directory).
std::string BaseOf(std::string_view path);

// A name in a directory. The working directory "." (or none) adds nothing, so that a
// relative name stays as it was typed; the directory's own trailing slashes do not
// double, so that one place is always spelt one way.
std::string JoinPath(std::string_view dir, std::string_view name);

}  // namespace vand
