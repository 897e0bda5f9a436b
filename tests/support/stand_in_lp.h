#pragma once
// A stand-in for the print spooler: a shell script named lp in a bin/ directory of the
// test's own, which the test puts first on the program's PATH, so that no print system of
// the machine is ever reached.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace vand::test {

// Writes dir/bin/lp (the script's text after its "#!/bin/sh" line) and returns dir/bin.
inline std::filesystem::path StandInLp(const TempDir& dir, std::string_view script) {
  std::filesystem::create_directories(dir / "bin");
  dir.Write("bin/lp", "#!/bin/sh\n" + std::string(script));
  std::filesystem::permissions(dir / "bin/lp", std::filesystem::perms::owner_all);
  return dir / "bin";
}

}  // namespace vand::test
