#pragma once
// Expected screens and sheets kept as files in the fixtures/ folder of a test room, and
// the committed files that are checked against what the build generates.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vand::test {

// tests/<room>/fixtures/<name>
inline std::filesystem::path FixturePath(std::string_view room, std::string_view name) {
  return std::filesystem::path(VAND_SOURCE_DIR) / "tests" / room / "fixtures" / name;
}

// A file's bytes exactly as they stand; a missing file fails loudly, never as "", so that
// two missing files never compare equal.
inline std::string ExistingFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing file " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's bytes exactly as committed.
inline std::string FixtureBytes(std::string_view room, std::string_view name) {
  return ExistingFileBytes(FixturePath(room, name));
}

// The file's lines, without their LF.
inline std::vector<std::string> FixtureLines(std::string_view room, std::string_view name) {
  std::istringstream in(FixtureBytes(room, name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vand::test
