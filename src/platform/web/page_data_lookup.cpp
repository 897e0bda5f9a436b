// The data places of a page: the working folder, then the places of a POSIX system under
// the page's own home, where the page puts the shipped norms and help
// (/usr/share/vandorisema); under node, those of the machine it runs on.

#include "platform/data_places.h"
#include "platform/shared/environment.h"

namespace vand {

// A page has no path of its own.
DataEnvironment ReadDataEnvironment() {
  return {EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("XDG_DATA_DIRS"), EnvironmentValue("HOME"),
          std::nullopt};
}

}  // namespace vand
