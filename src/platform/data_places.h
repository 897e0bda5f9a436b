#pragma once
// Where the program's data files (the norms and the help) are looked for: the working
// directory first, so that a doctor's own norms always win, then the user's and the
// system's data directories, then the program's own installed share/vandorisema.
// Pure: the caller hands in what the environment holds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vand {

struct DataEnvironment {
  std::optional<std::string> xdgDataHome;  // nullopt when the variable is unset
  std::optional<std::string> xdgDataDirs;
  std::optional<std::string> home;
  std::optional<std::string> executable;  // the program's own path, when it can be told
};

// What this machine's environment and its own path hold for the lookup (each machine
// reads its own).
DataEnvironment ReadDataEnvironment();

// The directories after the working directory, in the order they are tried. Relative
// entries are left out (they would depend on the working directory again), as are
// empty ones; a place named twice is tried once.
std::vector<std::string> DataDirectories(const DataEnvironment& env);

// The paths to try for one file: its plain name (the working directory) first, then
// the name in each of the directories.
std::vector<std::string> DataFileCandidates(std::string_view name, const std::vector<std::string>& directories);

}  // namespace vand
