#pragma once
// Cautions beside the dose: the published limits that the computed total would pass, and
// what to do about it, as lines that stand under the results. Pure: the consultation and
// its results in, the cautions that hold out; the numbers of the results are never changed.

#include <string>
#include <string_view>
#include <vector>

#include "calc/dose.h"

namespace vand {

// The rules, in their order of priority.
enum class CautionRule {
  Implausible = 1,      // the level is unlikely as a measurement
  AboveNormal,          // the level is above its normal range: the solution is not to be given
  NoDose,               // the total is zero or below
  SodiumRise,           // the sodium total would raise plasma sodium by more than 10 mmol/l
  SodiumRiseHighRisk,   // by more than 8, the limit of patients at high risk of demyelination
  SodiumRate,           // by more than 0.5 mmol/l an hour
  PotassiumRate,        // the potassium total over the hours runs faster than allowed
  PotassiumDay,         // more potassium than a day allows
  PotassiumCritical,    // a potassium level low enough for ECG monitoring
  CalciumLow,           // a calcium that is an ionised value, or severe hypocalcaemia
  NormalLevel,          // a normal level still gets a "deficit" towards the reference level
  PotassiumDilution,    // concentrated potassium is never given undiluted
  MagnesiumAmpoule,     // the same mmol in the ampoules of the hydrated salt
  CalciumAmpoule,
};

// How strongly a caution speaks: stop (the dose is not to be given as it stands), warn
// (give it only within the limit it names), advice (how to give it).
enum class CautionLevel { Stop, Warn, Advice };

// "stop", "warn" or "advice", for the command line's JSON.
std::string_view LevelName(CautionLevel level);

struct CautionNumber {
  std::string_view name;  // ASCII lowerCamelCase, for the command line's JSON
  double value;
};

struct Caution {
  CautionRule rule;
  std::string_view id;                 // ASCII, stable: "sodium-rise" and the like
  CautionLevel level;
  std::vector<CautionNumber> numbers;  // what the text names, unrounded (whole hours are whole)
  std::string text;                    // CP866, one line of at most kCautionWidth characters
  std::string_view source;             // CP866 (ASCII in fact): where the limit is published
};

inline constexpr std::size_t kCautionWidth = 78;

// Every caution that holds for the consultation, highest priority first. A rule whose
// numbers are not finite gives nothing; one whose numbers are long is written with fewer
// decimals, then in a compact form, so that it always fits its line.
std::vector<Caution> CautionsFor(const ConsultationInput& input, const DoseResult& result);

}  // namespace vand
