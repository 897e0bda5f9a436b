#pragma once
// Cautions beside the dose: the published limits that the computed total would pass,
// as lines that stand under the results. Pure: the consultation and its results in,
// the cautions that hold out; the numbers of the results are never changed.

#include <string>
#include <string_view>
#include <vector>

#include "calc/dose.h"

namespace vand {

// The rules, in their order of priority.
enum class CautionRule {
  SodiumRise = 1,       // the whole sodium total would raise plasma sodium by more than 10 mmol/l
  PotassiumRate,        // the potassium total over the hours runs faster than the label allows
  AboveNormal,          // the level is above its normal range, yet a solution is offered
  MagnesiumNormal,      // a normal magnesium still gets a "deficit" towards 2.5
  CalciumIonised,       // a low calcium that looks like an ionised value
  NoDose,               // the total is zero or below
};

// How strongly a caution speaks: stop (the dose is not to be given as it stands), warn
// (give it only within the limit it names), advice (how to give it).
enum class CautionLevel { Stop, Warn, Advice };

// "stop", "warn" or "advice", for the command line's JSON.
std::string_view LevelName(CautionLevel level);

struct CautionNumber {
  std::string_view name;  // ASCII, for the command line's JSON
  double value;
};

struct Caution {
  CautionRule rule;
  std::string_view id;                 // ASCII, stable: "sodium-rise" and the like
  CautionLevel level;
  std::vector<CautionNumber> numbers;  // what the text names, unrounded
  std::string text;                    // CP866, one line of at most kCautionWidth characters
  std::string_view source;             // CP866 (ASCII in fact): where the limit is published
};

inline constexpr std::size_t kCautionWidth = 78;

// The cautions that hold for the consultation, highest priority first. A rule whose
// numbers are not finite, or too long for its line, gives nothing.
std::vector<Caution> CautionsFor(const ConsultationInput& input, const DoseResult& result);

}  // namespace vand
