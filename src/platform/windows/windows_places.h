#pragma once
// Where the data files are looked for on Windows, after the working folder: the user's
// %APPDATA%\Vandorisema, the machine's %PROGRAMDATA%\Vandorisema (where the installer puts
// them), then the folder of the program itself (the portable zip). Pure: the caller hands
// in what the environment holds.

#include <optional>
#include <string>
#include <vector>

namespace vand::win {

struct WindowsPlaces {
  std::optional<std::string> appData;      // UTF-8, nullopt when unset
  std::optional<std::string> programData;
  std::optional<std::string> executable;   // the program's own path
};

// Relative and empty entries are left out; a place named twice (in any letter case) is
// tried once.
std::vector<std::string> WindowsDataDirectories(const WindowsPlaces& places);

}  // namespace vand::win
