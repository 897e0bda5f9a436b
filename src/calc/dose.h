#pragma once
// One consultation: what the doctor entered, and the doses that follow from it.

#include "calc/norms_table.h"

namespace vand {

// Ions, numbered as the ion list offers them.
inline constexpr int kIonPotassium = 1;
inline constexpr int kIonSodium = 2;
inline constexpr int kIonCalcium = 3;
inline constexpr int kIonMagnesium = 4;
inline constexpr int kIonCount = 4;

// The norms row that holds potassium's deficit factor for every age group.
inline constexpr int kPotassiumDeficitRow = 5;

struct ConsultationInput {
  int ageGroup = 1;          // 1..14
  float bodyMass = 0.0f;     // kg
  float hours = 0.0f;        // whole hours of the day still to be covered, 1..24
  int ion = kIonPotassium;   // 1 potassium, 2 sodium, 3 calcium, 4 magnesium
  float concentration = 0.0f;  // plasma level in mmol/l; 0 means none was given
};

struct DoseResult {
  float absoluteRequirement = 0.0f;   // mmol per day
  float restOfDayRequirement = 0.0f;  // mmol for the hours to be covered
  float restOfDayVolume = 0.0f;       // ml of the ion's standard solution
  float deficit = 0.0f;               // ml; 0 without a concentration, negative above the reference level
  float totalDose = 0.0f;             // ml: rest-of-day volume plus deficit
};

// The fixed constants of one ion's standard solution.
struct IonConstants {
  float amountPerMl;     // s: mmol of the ion in one ml of its standard solution
  float referenceLevel;  // L: normal plasma level, mmol/l
  // f: ml per kg per mmol/l of shortfall. Potassium has none here (0): its factor is
  // the norms entry N(5, age group).
  float deficitFactor;
};

// The constants of ion 1..4; any other ion throws std::out_of_range.
const IonConstants& IonConstantsOf(int ion);

// The doses of one consultation. Pure: reads the input and the norms, changes nothing.
// Every stored value is rounded to single precision; the expression behind it is
// evaluated in double from its single-precision operands. An age group outside 1..14
// or an ion outside 1..4 throws std::out_of_range; a dose too large for single precision
// (infinite, or not a number, once rounded) throws std::overflow_error.
DoseResult ComputeDose(const ConsultationInput& input, const NormsTable& norms);

}  // namespace vand
