#pragma once
// Expected screens and sheets kept as files beside the tests.

#include <string>
#include <vector>

#include "calc/dose.h"
#include "calc/norms_table.h"
#include "support/fixtures.h"

namespace vand::test {

// The fixtures of the output room.
inline std::string FixtureBytes(const std::string& name) { return FixtureBytes("output", name); }
inline std::vector<std::string> FixtureLines(const std::string& name) { return FixtureLines("output", name); }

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
  c.input = {7, 12.5f, 18, kIonSodium, 170};
  c.norms.At(kIonSodium, 7) = 3.0f;
  c.result = ComputeDose(c.input, c.norms);
  return c;
}

inline Consultation PotassiumWithoutConcentration() {
  Consultation c;
  c.input = {1, 3.2f, 1, kIonPotassium, 0};
  c.norms.At(kIonPotassium, 1) = 0.5f;
  c.result = ComputeDose(c.input, c.norms);
  return c;
}

}  // namespace vand::test
