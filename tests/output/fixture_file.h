#pragma once
// Expected screens and sheets kept as files beside the tests.

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/consultation.h"
#include "calc/norms_table.h"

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

// The consultations of the screen and sheet fixtures: a 14-character age label and a
// sodium level above the reference, so a negative deficit and total dose; and one
// without a concentration.
struct Consultation {
  NormsTable norms;
  ConsultationInput input;
  DoseResult result;
};

inline Consultation SodiumWithConcentration() {
  Consultation c;
  c.input = {7, 12.5f, 18, kIonSodium, 150};
  c.norms.At(kIonSodium, 7) = 3.0f;
  c.result = {37.5f, 28.125f, 16.45f, -35.5f, -19.05f};
  return c;
}

inline Consultation PotassiumWithoutConcentration() {
  Consultation c;
  c.input = {1, 3.2f, 1, kIonPotassium, 0};
  c.norms.At(kIonPotassium, 1) = 0.5f;
  c.result = {1.6f, 0.0667f, 0.0667f, 0, 0.0667f};
  return c;
}

}  // namespace vand::test
