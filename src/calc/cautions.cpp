#include "calc/cautions.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "text/cp866.h"

namespace vand {

namespace {

// Sodium's limit: the rise allowed within the first 24 hours, mmol/l.
constexpr float kSodiumRiseLimit = 10.0f;
// Potassium's limits: mmol/h from 40 kg on, mmol/kg/h below.
constexpr float kPotassiumAdultMass = 40.0f;
constexpr float kPotassiumAdultRate = 10.0f;
constexpr float kPotassiumChildRatePerKg = 0.5f;

constexpr std::string_view kSodiumSource =
    "Adrogue HJ, Madias NE. Hyponatremia. N Engl J Med 2000;342:1581 (the change of plasma sodium "
    "by one infusate); Spasovski G et al. Clinical practice guideline on hyponatraemia. "
    "Eur J Endocrinol 2014;170:G1 (at most 10 mmol/l in the first 24 h, 8 in every 24 h after)";
constexpr std::string_view kPotassiumSource =
    "Label of concentrated potassium chloride 1 mmol/ml: at most 10 mmol/h when K is above 2.5 mmol/l "
    "(up to 40 mmol/h only below 2.0, with ECG monitoring, by a central line); children under 40 kg: "
    "0.5 mmol/kg/h (0.25 usual); never undiluted (at most 40 mmol/l peripheral, 80 central)";
constexpr std::string_view kNormalRangeSource =
    "Upper limits of the normal plasma levels: K 5.0, Na 145, Ca 2.6, Mg 1.0 mmol/l";
constexpr std::string_view kMagnesiumSource =
    "Normal plasma magnesium 0.7-1.0 mmol/l, above 2.0 mmol/l intoxication; the calculation "
    "aims at 2.5 mmol/l, the calcium level";
constexpr std::string_view kCalciumSource =
    "The reference level of the calcium deficit, 2.5 mmol/l, is total plasma calcium";
constexpr std::string_view kNoDoseSource = "The total dose: rest-of-day volume plus deficit";

// The upper limit of each ion's normal plasma level, with its name on the line.
struct UpperLimit {
  float level;
  std::string_view shown;  // the limit as the line writes it
  std::string_view name;   // CP866
};
const UpperLimit& UpperLimitOf(int ion) {
  static const UpperLimit kLimits[kIonCount] = {
      {5.0f, "5.0", "Калий"_cp},
      {145.0f, "145", "Натрий"_cp},
      {2.6f, "2.6", "Кальций"_cp},
      {1.0f, "1.0", "Магний"_cp},
  };
  return kLimits[ion - 1];
}

// A number as the line names it, to 0.1; nullopt when it is not finite or too long for
// a line (no realistic norms give such a number).
std::optional<std::string> Shown(double value, int places = 1) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e7) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return std::string(text);
}

// A limit without trailing zeros: 10, 15, 19.95.
std::string Limit(float value) {
  std::string text = *Shown(value, 2);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The rounding every stored value of the calculation gets.
std::optional<float> Stored(double value) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) return std::nullopt;
  return stored;
}

std::optional<Caution> SodiumRise(const ConsultationInput& in, const DoseResult& r) {
  if (in.ion != kIonSodium || !(in.concentration > 0.0f) || !(r.totalDose > 0.0f)) return std::nullopt;
  // Total body water: the stricter value of the oldest group covers women and older patients.
  const double water = (in.ageGroup == kAgeGroupCount ? 0.5 : 0.6) * static_cast<double>(in.bodyMass);
  const double c = in.concentration;
  const double litres = static_cast<double>(r.totalDose) / 1000.0;
  const std::optional<float> rise = Stored((c * water + 1710.0 * litres) / (water + litres) - c);
  if (!rise || !(*rise > kSodiumRiseLimit)) return std::nullopt;
  const std::optional<float> most = Stored(10000.0 * water / (1710.0 - c - 10.0));
  const auto riseText = Shown(*rise), mostText = most ? Shown(*most) : std::nullopt;
  if (!riseText || !mostText) return std::nullopt;
  std::string text("Натрий: подъем на "_cp);
  text += *riseText;
  text += " ммоль/л за сутки (>10); за 24 ч до "_cp;
  text += *mostText;
  text += " мл"_cp;
  return Caution{CautionRule::SodiumRise, "sodium-rise", CautionLevel::Warn, {{"rise", *rise}, {"mostMl", *most}}, text, kSodiumSource};
}

std::optional<Caution> PotassiumRate(const ConsultationInput& in, const DoseResult& r) {
  if (in.ion != kIonPotassium || !(r.totalDose > 0.0f)) return std::nullopt;
  const std::optional<float> rate = Stored(static_cast<double>(r.totalDose) / in.hours);
  const float limit = in.bodyMass >= kPotassiumAdultMass ? kPotassiumAdultRate
                                                          : kPotassiumChildRatePerKg * in.bodyMass;
  if (!rate || !(*rate > limit)) return std::nullopt;
  const std::optional<float> hours = Stored(static_cast<double>(r.totalDose) / limit);
  const auto rateText = Shown(*rate), hoursText = hours ? Shown(*hours) : std::nullopt;
  if (!rateText || !hoursText) return std::nullopt;
  std::string text("Калий: "_cp);
  text += *rateText;
  text += " ммоль/ч (>"_cp;
  text += Limit(limit);
  text += " ммоль/ч); вводить не менее "_cp;
  text += *hoursText;
  text += " ч"_cp;
  return Caution{CautionRule::PotassiumRate, "potassium-rate", CautionLevel::Warn,
                 {{"rate", *rate}, {"limit", limit}, {"hours", *hours}}, text, kPotassiumSource};
}

std::optional<Caution> AboveNormal(const ConsultationInput& in, const DoseResult& r) {
  const UpperLimit& upper = UpperLimitOf(in.ion);
  if (!(in.concentration > upper.level) || !(r.totalDose > 0.0f)) return std::nullopt;
  std::string text(upper.name);
  text += " выше нормы ("_cp;
  text += upper.shown;
  text += " ммоль/л): введение раствора не показано"_cp;
  return Caution{CautionRule::AboveNormal, "above-normal", CautionLevel::Stop,
                 {{"concentration", in.concentration}, {"upperLimit", upper.level}}, text, kNormalRangeSource};
}

std::optional<Caution> MagnesiumNormal(const ConsultationInput& in, const DoseResult&) {
  if (in.ion != kIonMagnesium || !(in.concentration >= 0.7f && in.concentration <= 1.0f)) return std::nullopt;
  return Caution{CautionRule::MagnesiumNormal, "magnesium-normal", CautionLevel::Advice, {{"concentration", in.concentration}},
                 std::string("Магний в норме (0.7-1.0 ммоль/л): расчет ведется к уровню 2.5, это не дефицит"_cp),
                 kMagnesiumSource};
}

std::optional<Caution> CalciumIonised(const ConsultationInput& in, const DoseResult&) {
  if (in.ion != kIonCalcium || !(in.concentration > 0.0f && in.concentration < 1.8f)) return std::nullopt;
  return Caution{CautionRule::CalciumIonised, "calcium-ionised", CautionLevel::Warn, {{"concentration", in.concentration}},
                 std::string("Уровень 2.5 ммоль/л - общий кальций: ионизированный кальций сюда не вводить"_cp),
                 kCalciumSource};
}

std::optional<Caution> NoDose(const ConsultationInput&, const DoseResult& r) {
  if (!(r.totalDose <= 0.0f)) return std::nullopt;
  return Caution{CautionRule::NoDose, "no-dose", CautionLevel::Stop, {{"total", r.totalDose}},
                 std::string("Суммарная доза не больше 0: это не доза, вводить нечего"_cp), kNoDoseSource};
}

}  // namespace

std::string_view LevelName(CautionLevel level) {
  switch (level) {
    case CautionLevel::Stop:
      return "stop";
    case CautionLevel::Warn:
      return "warn";
    case CautionLevel::Advice:
      break;
  }
  return "advice";
}

std::vector<Caution> CautionsFor(const ConsultationInput& input, const DoseResult& result) {
  std::vector<Caution> cautions;
  if (input.ion < 1 || input.ion > kIonCount) return cautions;
  using Rule = std::optional<Caution> (*)(const ConsultationInput&, const DoseResult&);
  for (const Rule rule : {SodiumRise, PotassiumRate, AboveNormal, MagnesiumNormal, CalciumIonised, NoDose})
    if (auto caution = rule(input, result); caution && caution->text.size() <= kCautionWidth)
      cautions.push_back(std::move(*caution));
  return cautions;
}

}  // namespace vand
