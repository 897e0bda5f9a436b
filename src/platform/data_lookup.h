#pragma once
// The data places of this machine: the environment and the program's own path read
// once at start, and a file looked up through them when it is opened.

#include <string>
#include <string_view>
#include <vector>

#include "platform/data_places.h"

namespace vand {

struct DataFiles {
  // The places after the working directory; none in tests, which work in their own.
  std::vector<std::string> directories;

  // The path to open for a data file. Anything of that name in the working directory
  // wins, also when it cannot be read, so that its failure is explained rather than
  // another file's norms used in silence. Elsewhere only a regular file counts; a place
  // that is missing, unreachable or not a directory passes to the next one. When none
  // holds the file, its plain name, so that opening it says it is not found.
  std::string PathOf(std::string_view name) const;
};

DataFiles SystemDataFiles();

}  // namespace vand
