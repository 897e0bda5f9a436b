#pragma once
// Expected screens and sheets kept as files beside the tests.

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vand::test {

inline std::string FixturePath(const std::string& name) {
  return std::string(VAND_SOURCE_DIR) + "/tests/output/fixtures/" + name;
}

// The file's bytes exactly as committed.
inline std::string FixtureBytes(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines, without their LF.
inline std::vector<std::string> FixtureLines(const std::string& name) {
  std::istringstream in(FixtureBytes(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vand::test
