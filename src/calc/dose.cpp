#include "calc/dose.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace vand {

namespace {

// Each constant is the single-precision value of its decimal.
constexpr std::array<IonConstants, kIonCount> kIonConstants = {{
    {1.0f, 4.5f, 0.0f},      // 7.5 % potassium chloride
    {1.71f, 145.0f, 0.12f},  // 10 % sodium chloride
    {0.898f, 2.5f, 0.11f},   // 10 % calcium chloride
    {2.078f, 2.5f, 0.05f},   // 25 % magnesium sulphate
}};

double Wide(float value) { return static_cast<double>(value); }
// A value too large for single precision is no dose: it fails instead of showing as
// infinity on the screen and the sheet.
float Stored(double value) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) throw std::overflow_error("ComputeDose: a value beyond single precision");
  return stored;
}

}  // namespace

const IonConstants& IonConstantsOf(int ion) {
  if (ion < 1 || ion > kIonCount) throw std::out_of_range("IonConstantsOf: no such ion");
  return kIonConstants[static_cast<std::size_t>(ion - 1)];
}

DoseResult ComputeDose(const ConsultationInput& input, const NormsTable& norms) {
  if (input.ageGroup < 1 || input.ageGroup > kAgeGroupCount) {
    throw std::out_of_range("ComputeDose: no such age group");
  }
  const IonConstants& ion = IonConstantsOf(input.ion);
  const double mass = Wide(input.bodyMass);
  const double conc = Wide(input.concentration);

  DoseResult r;
  r.absoluteRequirement = Stored(Wide(norms.N(input.ion, input.ageGroup)) * mass);
  r.restOfDayRequirement = Stored((Wide(r.absoluteRequirement) * Wide(input.hours)) / 24.0);
  r.restOfDayVolume = Stored(Wide(r.restOfDayRequirement) / Wide(ion.amountPerMl));

  if (input.concentration == 0.0f) {
    r.deficit = 0.0f;  // no concentration given, no deficit computed
  } else if (input.ion == kIonPotassium) {
    const double factor = Wide(norms.N(kPotassiumDeficitRow, input.ageGroup));
    r.deficit = Stored(factor * (Wide(ion.referenceLevel) - conc) * mass);
  } else {
    r.deficit = Stored((Wide(ion.referenceLevel) - conc) * Wide(ion.deficitFactor) * mass);
  }

  r.totalDose = Stored(Wide(r.restOfDayVolume) + Wide(r.deficit));
  return r;
}

}  // namespace vand
