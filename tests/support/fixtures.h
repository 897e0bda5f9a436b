#pragma once
// Expected screens and sheets kept as files in the fixtures/ folder of a test room.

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

// The file's bytes exactly as committed; a missing fixture fails loudly, never as "".
inline std::string FixtureBytes(std::string_view room, std::string_view name) {
  std::ifstream in(FixturePath(room, name), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + FixturePath(room, name).string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines, without their LF.
inline std::vector<std::string> FixtureLines(std::string_view room, std::string_view name) {
  std::istringstream in(FixtureBytes(room, name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vand::test
