#include "calc/cautions.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "calc/number_picture.h"
#include "calc/whole_numbers.h"
#include "text/cp866.h"

namespace vand {

namespace {

// Every limit once: the rule tests it and its line writes it from here.

// Sodium: the rise of plasma sodium allowed within 24 hours, the rise for patients at high
// risk of osmotic demyelination, the rise allowed in one hour, and the level the free
// water of a high sodium is counted to.
constexpr float kSodiumRiseLimit = 10.0f;
constexpr float kSodiumRiseHighRiskLimit = 8.0f;
constexpr float kSodiumRatePerHourLimit = 0.5f;
constexpr double kSodiumFreeWaterTarget = 140.0;
// Total body water per kg: the oldest group's smaller share covers women and older patients.
constexpr double kWaterShare = 0.6;
constexpr double kWaterShareOldest = 0.5;

// Potassium: mmol/h and mmol a day from 40 kg on; per kg below, never above the adult rate.
constexpr float kPotassiumAdultMass = 40.0f;
constexpr float kPotassiumAdultRate = 10.0f;
constexpr float kPotassiumChildRatePerKg = 0.5f;
constexpr float kPotassiumAdultDay = 200.0f;
constexpr float kPotassiumChildDayPerKg = 3.0f;
constexpr float kPotassiumCritical = 2.5f;
// The strongest mixture of potassium, mmol/l: into a peripheral vein, by a central line.
constexpr double kPotassiumPeripheralMixture = 40.0;
constexpr double kPotassiumCentralMixture = 80.0;

// Calcium below this total level is either an ionised value or severe hypocalcaemia.
constexpr float kCalciumLow = 1.8f;

// mmol per ml of the ampoules on the shelf: 25 % MgSO4·7H2O (246.47 g/mol), 10 % CaCl2·6H2O
// (219.08 g/mol), 10 % CaCl2·2H2O (147.01 g/mol).
constexpr double kMagnesiumSulphateHeptahydrate = 1.01;
constexpr double kCalciumChlorideHexahydrate = 0.456;
constexpr double kCalciumChlorideDihydrate = 0.68;

constexpr double kHoursInDay = 24.0;

// Each ion's levels, mmol/l: the range a measurement is likely to lie in (the program's
// input check, not a clinical limit), and the normal range.
struct IonLevels {
  float plausibleLow, plausibleHigh;
  float normalLow, normalHigh;
  int places;              // decimals of these levels on a line
  std::string_view name;   // CP866, as a line begins
  std::string_view whose;  // CP866: "раствор калия"
};
const IonLevels& LevelsOf(int ion) {
  static const IonLevels kLevels[kIonCount] = {
      {1.0f, 10.0f, 3.5f, 5.0f, 1, "Калий"_cp, "калия"_cp},
      {100.0f, 200.0f, 135.0f, 145.0f, 0, "Натрий"_cp, "натрия"_cp},
      {0.5f, 5.0f, 2.2f, 2.6f, 1, "Кальций"_cp, "кальция"_cp},
      {0.1f, 5.0f, 0.7f, 1.0f, 1, "Магний"_cp, "магния"_cp},
  };
  return kLevels[ion - 1];
}

constexpr std::string_view kImplausibleSource =
    "Input check of this program, not a clinical limit: the level is unlikely as a measurement";
constexpr std::string_view kAbovePotassiumSource =
    "Label of potassium chloride concentrate 1 mmol/ml (contraindicated in hyperkalaemia); "
    "adult reference intervals (Tietz Clinical Guide to Laboratory Tests)";
constexpr std::string_view kAboveSodiumSource =
    "Adrogue HJ, Madias NE. Hypernatremia. N Engl J Med 2000;342:1493-1499 (free-water deficit); "
    "adult reference intervals (Tietz Clinical Guide to Laboratory Tests)";
constexpr std::string_view kAboveOtherSource = "Adult reference intervals (Tietz Clinical Guide to Laboratory Tests)";
constexpr std::string_view kNoDoseSource = "The total dose: the volume for the hours plus the deficit";
constexpr std::string_view kSodiumRiseSource =
    "Adrogue HJ, Madias NE. Hyponatremia. N Engl J Med 2000;342:1581-1589; Spasovski G et al. "
    "Clinical practice guideline on diagnosis and treatment of hyponatraemia. "
    "Eur J Endocrinol 2014;170(3):G1-G47; Verbalis JG et al. Am J Med 2013;126(10 Suppl 1):S1-S42";
constexpr std::string_view kSodiumRateSource =
    "Adrogue HJ, Madias NE. Hyponatremia. N Engl J Med 2000;342:1581-1589 (chronic hyponatraemia)";
constexpr std::string_view kPotassiumAdultRateSource =
    "Label of potassium chloride concentrate 1 mmol/ml (the rate when K is above 2.5 mmol/l)";
constexpr std::string_view kPotassiumChildRateSource =
    "Paediatric dosing references, e.g. the Lexicomp Pediatric & Neonatal Dosage Handbook "
    "(never above the adult rate without ECG monitoring); label of potassium chloride concentrate "
    "1 mmol/ml (the adult rate)";
constexpr std::string_view kPotassiumAdultDaySource =
    "Label of potassium chloride concentrate 1 mmol/ml (the amount in 24 h when K is above 2.5 mmol/l)";
constexpr std::string_view kPotassiumChildDaySource =
    "Jochum F et al. ESPGHAN/ESPEN/ESPR/CSPEN guidelines on pediatric parenteral nutrition: "
    "fluid and electrolytes. Clin Nutr 2018;37:2344-2353 (1-3 mmol/kg/d)";
constexpr std::string_view kPotassiumCriticalSource =
    "Label of potassium chloride concentrate 1 mmol/ml (ECG monitoring; magnesium checked and corrected)";
constexpr std::string_view kCalciumLowSource =
    "Adult reference intervals (Tietz Clinical Guide to Laboratory Tests): the reference level of "
    "the calcium deficit is total plasma calcium; ionised calcium is normally 1.15-1.30 mmol/l";
constexpr std::string_view kNormalLevelSource = kAboveOtherSource;
constexpr std::string_view kPotassiumDilutionSource =
    "Label of potassium chloride concentrate 1 mmol/ml (must be diluted); UK NPSA alert on "
    "concentrated potassium (2002); the 40/80 mmol/l practice of hospital infusion guidelines";
constexpr std::string_view kMagnesiumAmpouleSource =
    "Molar mass of MgSO4.7H2O 246.47 g/mol: 25 % holds 1.01 mmol/ml; the ml of the results are of "
    "anhydrous MgSO4";
constexpr std::string_view kCalciumAmpouleSource =
    "Molar masses of CaCl2.6H2O 219.08 g/mol (10 % holds 0.456 mmol/ml) and CaCl2.2H2O 147.01 g/mol "
    "(10 % holds 0.68 mmol/ml); the ml of the results are of anhydrous CaCl2";

// ---- Numbers on a line ----

// How a number is rounded for its line: a most (ml at most) downwards, a least (hours,
// ml of mixture at least) upwards, the rest to the nearest.
enum class Round { Nearest, Down, Up };

// The form of a line: 0 as written, 1 whole numbers, 2 large numbers in a compact form.
// A longer form is taken only when the line would not fit otherwise.
constexpr int kForms = 3;

double Rounded(double x, Round round) {
  // A stored value can sit a hair beside its whole number after widening.
  const double hair = 1e-6 * (x < 0 ? -x : x > 1 ? x : 1);
  switch (round) {
    case Round::Down:
      return FloorOf(x + hair);
    case Round::Up:
      return -FloorOf(-x + hair);
    case Round::Nearest:
      break;
  }
  return x < 0 ? -FloorOf(-x + 0.5) : FloorOf(x + 0.5);
}

std::string Printed(const char* format, int places, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, places, value);
  return text;
}

// 1.8e8: two digits and the power of ten.
std::string Compact(double value, Round round) {
  if (value < 0) return "-" + Compact(-value, round == Round::Down ? Round::Up : round == Round::Up ? Round::Down : round);
  int power = 0;
  for (; value >= 10.0; value /= 10.0) ++power;
  double mantissa = Rounded(value * 10.0, round) / 10.0;
  if (mantissa >= 10.0) mantissa /= 10.0, ++power;
  char text[32];
  std::snprintf(text, sizeof text, "%.1fe%d", mantissa, power);
  return text;
}

std::string Written(float value, int places, Round round, int form) {
  if (form >= 2 && (value >= 1e4f || value <= -1e4f)) return Compact(value, round);
  if (form >= 1) places = 0;
  if (round == Round::Nearest) {
    // As the sheet rounds: the shortest decimal of the stored value, halves away from zero.
    std::string text = NumberPicture(value, std::string(40, '#') + (places > 0 ? "." + std::string(places, '#') : ""));
    return text.substr(text.find_first_not_of(' '));
  }
  double scale = 1.0;
  for (int i = 0; i < places; ++i) scale *= 10.0;
  return Printed("%.*f", places, Rounded(value * scale, round) / scale);
}

// A limit or a measured level, without trailing zeros: 10, 19.95, 0.85.
std::string Trimmed(double value, int places = 0) {
  std::string text = Printed("%.*f", 3, value);
  while (text.back() == '0' && text.size() > text.find('.') + 1 + places) text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// A level of an ion's table, with its fixed decimals: 5.0, 145.
std::string LevelText(float level, int places) { return Printed("%.*f", places, level); }

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// The rounding every stored value of the calculation gets; nullopt when it is not finite.
std::optional<float> Stored(double value) {
  // Unlike its namesake in the dose calculation, which throws, this one lets an overflow merely
  // drop the caution.
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) return std::nullopt;
  return stored;
}

// Whole hours, rounded up.
std::optional<float> WholeHours(double hours) {
  const std::optional<float> stored = Stored(hours);
  if (!stored) return std::nullopt;
  return Stored(Rounded(*stored, Round::Up));
}

// ---- The consultation as the rules see it ----

struct Facts {
  const ConsultationInput& in;
  const DoseResult& r;
  const IonLevels& levels;
  double c;                // the level, mmol/l; 0 none
  std::optional<float> n;  // the total in mmol
  double water;            // total body water, litres
  double sPerMl;           // mmol per ml of the ion's solution
};

// The rise of plasma sodium the whole total gives, once the total mixes with the body's water.
std::optional<float> SodiumRise(const Facts& f) {
  if (f.in.ion != kIonSodium || !(f.c > 0.0) || !f.n || !(*f.n > 0.0f)) return std::nullopt;
  const double litres = static_cast<double>(f.r.totalDose) / 1000.0;
  const double infusate = 1000.0 * f.sPerMl;
  return Stored((f.c * f.water + infusate * litres) / (f.water + litres) - f.c);
}

// ml of the solution that raise plasma sodium by `rise` mmol/l.
std::optional<float> SodiumMlFor(const Facts& f, float rise) {
  const double infusate = 1000.0 * f.sPerMl;
  return Stored(1000.0 * f.water * rise / (infusate - f.c - rise));
}

std::string HoursText(const Facts& f) { return Written(f.in.hours, 0, Round::Up, 0); }

struct PotassiumPace {
  float rate, limit, minHours;
};

float PotassiumRateLimit(float mass) {
  if (mass >= kPotassiumAdultMass) return kPotassiumAdultRate;
  const float child = kPotassiumChildRatePerKg * mass;
  return child < kPotassiumAdultRate ? child : kPotassiumAdultRate;
}

// The potassium rate, when it passes its limit.
std::optional<PotassiumPace> FastPotassium(const Facts& f) {
  if (f.in.ion != kIonPotassium || !f.n || !(*f.n > 0.0f)) return std::nullopt;
  const std::optional<float> rate = Stored(static_cast<double>(*f.n) / f.in.hours);
  const float limit = PotassiumRateLimit(f.in.bodyMass);
  if (!rate || !(*rate > limit)) return std::nullopt;
  const std::optional<float> hours = WholeHours(static_cast<double>(*f.n) / limit);
  if (!hours) return std::nullopt;
  return PotassiumPace{*rate, limit, *hours};
}

using Rule = std::optional<Caution> (*)(const Facts&, int form);

std::optional<Caution> Implausible(const Facts& f, int) {
  const IonLevels& l = f.levels;
  if (!(f.c > 0.0) || (f.in.concentration >= l.plausibleLow && f.in.concentration <= l.plausibleHigh))
    return std::nullopt;
  const std::string text = Join({l.name, " ", Trimmed(f.c, l.places), " ммоль/л вне "_cp, LevelText(l.plausibleLow, l.places), "-",
                                 LevelText(l.plausibleHigh, l.places), ": маловероятно, проверить анализ и единицы"_cp});
  return Caution{CautionRule::Implausible, "implausible", CautionLevel::Stop,
                 {{"concentration", f.c}, {"low", l.plausibleLow}, {"high", l.plausibleHigh}}, text, kImplausibleSource};
}

bool IsAboveNormal(const Facts& f) { return f.in.concentration > f.levels.normalHigh; }

std::optional<Caution> AboveNormal(const Facts& f, int form) {
  if (!IsAboveNormal(f)) return std::nullopt;
  const IonLevels& l = f.levels;
  const std::string head = Join({l.name, " выше нормы (>"_cp, LevelText(l.normalHigh, l.places), " ммоль/л): "_cp});
  std::vector<CautionNumber> numbers{{"concentration", f.c}, {"upperLimit", l.normalHigh}};
  std::string text;
  std::string_view source = kAboveOtherSource;
  if (f.in.ion == kIonPotassium) {
    text = head + Join({"раствор калия противопоказан, не вводить"_cp});
    source = kAbovePotassiumSource;
  } else if (f.in.ion == kIonSodium) {
    const std::optional<float> freeWater = Stored(f.water * (f.c / kSodiumFreeWaterTarget - 1.0));
    if (!freeWater) return std::nullopt;
    text = head + Join({"10% NaCl противопоказан; дефицит воды "_cp, Written(*freeWater, 1, Round::Nearest, form), " л"_cp});
    numbers.push_back({"freeWaterLitres", *freeWater});
    source = kAboveSodiumSource;
  } else {
    text = head + Join({"раствор "_cp, l.whose, " не вводить"_cp});
  }
  return Caution{CautionRule::AboveNormal, "above-normal", CautionLevel::Stop, std::move(numbers), text, source};
}

std::optional<Caution> NoDose(const Facts& f, int) {
  if (!(f.r.totalDose <= 0.0f)) return std::nullopt;
  return Caution{CautionRule::NoDose, "no-dose", CautionLevel::Stop, {{"total", f.r.totalDose}},
                 std::string("Суммарная доза не больше 0: это не доза, вводить нечего"_cp), kNoDoseSource};
}

std::optional<Caution> SodiumRiseAboveLimit(const Facts& f, int form) {
  const std::optional<float> rise = SodiumRise(f);
  if (!rise || !(*rise > kSodiumRiseLimit)) return std::nullopt;
  const std::optional<float> most = SodiumMlFor(f, kSodiumRiseLimit);
  const std::optional<float> mostHighRisk = SodiumMlFor(f, kSodiumRiseHighRiskLimit);
  if (!most || !mostHighRisk) return std::nullopt;
  const std::string text =
      Join({"Натрий: +"_cp, Written(*rise, 1, Round::Nearest, form), form == 0 ? " ммоль/л за "_cp : " за "_cp,
            HoursText(f), " ч (>"_cp, Trimmed(kSodiumRiseLimit), "): не более "_cp, Written(*most, 0, Round::Down, form),
            " мл/сут, при риске ОДС "_cp, Written(*mostHighRisk, 0, Round::Down, form)});
  return Caution{CautionRule::SodiumRise, "sodium-rise", CautionLevel::Warn,
                 {{"rise", *rise}, {"hours", f.in.hours}, {"mostMl", *most}, {"mostMlHighRisk", *mostHighRisk}}, text,
                 kSodiumRiseSource};
}

std::optional<Caution> SodiumRiseHighRisk(const Facts& f, int form) {
  const std::optional<float> rise = SodiumRise(f);
  if (!rise || !(*rise > kSodiumRiseHighRiskLimit && *rise <= kSodiumRiseLimit)) return std::nullopt;
  const std::optional<float> most = SodiumMlFor(f, kSodiumRiseHighRiskLimit);
  if (!most) return std::nullopt;
  const std::string text =
      Join({"Натрий: +"_cp, Written(*rise, 1, Round::Nearest, form), " ммоль/л за "_cp, HoursText(f), " ч (>"_cp,
            Trimmed(kSodiumRiseHighRiskLimit), "): при высоком риске ОДС не более "_cp,
            Written(*most, 0, Round::Down, form), " мл/сут"_cp});
  return Caution{CautionRule::SodiumRiseHighRisk, "sodium-rise-high-risk", CautionLevel::Warn,
                 {{"rise", *rise}, {"hours", f.in.hours}, {"mostMlHighRisk", *most}}, text, kSodiumRiseSource};
}

std::optional<Caution> SodiumRate(const Facts& f, int form) {
  const std::optional<float> rise = SodiumRise(f);
  if (!rise) return std::nullopt;
  const std::optional<float> rate = Stored(static_cast<double>(*rise) / f.in.hours);
  if (!rate || !(*rate > kSodiumRatePerHourLimit)) return std::nullopt;
  const std::optional<float> hours = WholeHours(static_cast<double>(*rise) / kSodiumRatePerHourLimit);
  if (!hours) return std::nullopt;
  const std::string text = Join({"Натрий растет на "_cp, Written(*rate, 2, Round::Nearest, form), " ммоль/л в час (>"_cp,
                                 Trimmed(kSodiumRatePerHourLimit), "): вводить не менее "_cp,
                                 Written(*hours, 0, Round::Up, form), " ч"_cp});
  return Caution{CautionRule::SodiumRate, "sodium-rate", CautionLevel::Warn,
                 {{"rate", *rate}, {"limit", kSodiumRatePerHourLimit}, {"minHours", *hours}}, text, kSodiumRateSource};
}

std::optional<Caution> PotassiumRate(const Facts& f, int form) {
  const std::optional<PotassiumPace> pace = FastPotassium(f);
  if (!pace) return std::nullopt;
  const std::string_view source =
      f.in.bodyMass >= kPotassiumAdultMass ? kPotassiumAdultRateSource : kPotassiumChildRateSource;
  const std::string head = Join({"Калий: "_cp, Written(pace->rate, 1, Round::Nearest, form), " ммоль/ч (>"_cp,
                                 Trimmed(pace->limit), "): "_cp});
  if (pace->minHours <= kHoursInDay) {
    return Caution{CautionRule::PotassiumRate, "potassium-rate", CautionLevel::Warn,
                   {{"rate", pace->rate}, {"limit", pace->limit}, {"minHours", pace->minHours}},
                   head + Join({"вводить не менее "_cp, Written(pace->minHours, 0, Round::Up, form),
                                " ч, только разведенным"_cp}),
                   source};
  }
  // More hours than a day has: what runs within 24 hours at the limit, the rest tomorrow.
  const std::optional<float> most = Stored(static_cast<double>(pace->limit) * kHoursInDay / f.sPerMl);
  if (!most) return std::nullopt;
  return Caution{CautionRule::PotassiumRate, "potassium-rate", CautionLevel::Warn,
                 {{"rate", pace->rate}, {"limit", pace->limit}, {"mostMlIn24h", *most}},
                 head + Join({"за "_cp, Trimmed(kHoursInDay), " ч не более "_cp, Written(*most, 1, Round::Down, form),
                              form == 0 ? " мл, остаток на след. сутки"_cp : " мл, остаток завтра"_cp}),
                 source};
}

std::optional<Caution> PotassiumDay(const Facts& f, int form) {
  if (f.in.ion != kIonPotassium || !f.n || !(*f.n > 0.0f)) return std::nullopt;
  const bool adult = f.in.bodyMass >= kPotassiumAdultMass;
  const std::optional<float> ceiling = adult ? kPotassiumAdultDay : Stored(kPotassiumChildDayPerKg * f.in.bodyMass);
  if (!ceiling || !(*f.n > *ceiling)) return std::nullopt;
  const std::string ceilingText = Trimmed(*ceiling);
  const std::string text = Join({"Калий: "_cp, Written(*f.n, 1, Round::Nearest, form), " ммоль/сут (>"_cp, ceilingText,
                                 "): за "_cp, Trimmed(kHoursInDay), " ч не более "_cp, ceilingText, form == 0 ? " ммоль, остаток завтра"_cp : ", остаток завтра"_cp});
  return Caution{CautionRule::PotassiumDay, "potassium-day", CautionLevel::Warn,
                 {{"mmol", *f.n}, {"ceiling", *ceiling}}, text,
                 adult ? kPotassiumAdultDaySource : kPotassiumChildDaySource};
}

std::optional<Caution> PotassiumCritical(const Facts& f, int form) {
  if (f.in.ion != kIonPotassium || !(f.in.concentration > 0.0f && f.in.concentration < kPotassiumCritical))
    return std::nullopt;
  const std::string text =
      form == 0 ? Join({"Калий "_cp, Trimmed(f.c, f.levels.places), " ммоль/л (<"_cp, Trimmed(kPotassiumCritical),
                        "): непрерывный мониторинг ЭКГ; проверить, восполнить Mg"_cp})
                : Join({"Калий "_cp, Trimmed(f.c, f.levels.places), " (<"_cp, Trimmed(kPotassiumCritical),
                        "): непрерывный мониторинг ЭКГ; проверить и восполнить магний"_cp});
  return Caution{CautionRule::PotassiumCritical, "potassium-critical", CautionLevel::Warn,
                 {{"concentration", f.c}, {"limit", kPotassiumCritical}}, text, kPotassiumCriticalSource};
}

std::optional<Caution> CalciumLow(const Facts& f, int) {
  if (f.in.ion != kIonCalcium || !(f.in.concentration > 0.0f && f.in.concentration < kCalciumLow))
    return std::nullopt;
  const std::string text = Join({"Кальций "_cp, Trimmed(f.c, f.levels.places), " (<"_cp, Trimmed(kCalciumLow),
                                 "): указывать общий; если он общий - тяжелая гипокальциемия"_cp});
  return Caution{CautionRule::CalciumLow, "calcium-low", CautionLevel::Warn,
                 {{"concentration", f.c}, {"limit", kCalciumLow}}, text, kCalciumLowSource};
}

std::optional<Caution> NormalLevel(const Facts& f, int form) {
  const IonLevels& l = f.levels;
  if (!(f.in.concentration >= l.normalLow && f.in.concentration <= l.normalHigh)) return std::nullopt;
  const std::optional<float> volume = Stored(f.r.restOfDayVolume);
  if (!volume) return std::nullopt;
  const std::string text = Join({l.name, " в норме ("_cp, LevelText(l.normalLow, l.places), "-",
                                 LevelText(l.normalHigh, l.places), "): дефицита нет, вводить только потребность "_cp,
                                 Written(*volume, 1, Round::Nearest, form), " мл"_cp});
  return Caution{CautionRule::NormalLevel, "normal-level", CautionLevel::Advice,
                 {{"concentration", f.c}, {"low", l.normalLow}, {"high", l.normalHigh}, {"requirementMl", *volume}}, text,
                 kNormalLevelSource};
}

std::optional<Caution> PotassiumDilution(const Facts& f, int form) {
  if (f.in.ion != kIonPotassium || !f.n || !(*f.n > 0.0f)) return std::nullopt;
  const double mmol = *f.n;
  const std::optional<float> peripheral = Stored(1000.0 * mmol / kPotassiumPeripheralMixture);
  const std::optional<float> central = Stored(1000.0 * mmol / kPotassiumCentralMixture);
  // Over the hours typed, or over the fewest hours the rate allows when the hours are too few.
  const std::optional<PotassiumPace> pace = FastPotassium(f);
  const float hours = pace ? pace->minHours : f.in.hours;
  if (!peripheral || !central) return std::nullopt;
  const std::optional<float> pump = Stored(static_cast<double>(*peripheral) / hours);
  if (!pump) return std::nullopt;
  const std::string text =
      Join({form < 2 ? "KCl только разведенным: от "_cp : "KCl развести: от "_cp,
            Written(*peripheral, 0, Round::Up, form), " мл в вену ("_cp, Written(*pump, 1, Round::Down, form),
            " мл/ч, "_cp, Written(hours, 0, Round::Up, form), " ч), от "_cp, Written(*central, 0, Round::Up, form),
            " мл в ЦВК"_cp});
  return Caution{CautionRule::PotassiumDilution, "potassium-dilution", CautionLevel::Advice,
                 {{"peripheralMl", *peripheral}, {"centralMl", *central}, {"pumpMlPerHour", *pump}, {"pumpHours", hours}},
                 text, kPotassiumDilutionSource};
}

std::optional<Caution> MagnesiumAmpoule(const Facts& f, int form) {
  if (f.in.ion != kIonMagnesium || !f.n || !(*f.n > 0.0f)) return std::nullopt;
  const std::optional<float> ml = Stored(*f.n / kMagnesiumSulphateHeptahydrate);
  if (!ml) return std::nullopt;
  const std::string text = Join({"Магний "_cp, Written(*f.n, 1, Round::Nearest, form), " ммоль = "_cp,
                                 Written(*ml, 1, Round::Nearest, form),
                                 " мл 25% MgSO4·7H2O"_cp,
                                 form < 2 ? " (мл результатов - безводной соли)"_cp : " (мл расчета - безводной соли)"_cp});
  return Caution{CautionRule::MagnesiumAmpoule, "magnesium-ampoule", CautionLevel::Advice,
                 {{"mmol", *f.n}, {"ml25MgSO4", *ml}}, text, kMagnesiumAmpouleSource};
}

std::optional<Caution> CalciumAmpoule(const Facts& f, int form) {
  if (f.in.ion != kIonCalcium || !f.n || !(*f.n > 0.0f)) return std::nullopt;
  const std::optional<float> hexahydrate = Stored(*f.n / kCalciumChlorideHexahydrate);
  const std::optional<float> dihydrate = Stored(*f.n / kCalciumChlorideDihydrate);
  if (!hexahydrate || !dihydrate) return std::nullopt;
  const std::string text = Join({"Кальций "_cp, Written(*f.n, 1, Round::Nearest, form), " ммоль = "_cp,
                                 Written(*hexahydrate, 1, Round::Nearest, form), " мл 10% CaCl2·6H2O или "_cp,
                                 Written(*dihydrate, 1, Round::Nearest, form), " мл 10% CaCl2·2H2O"_cp});
  return Caution{CautionRule::CalciumAmpoule, "calcium-ampoule", CautionLevel::Advice,
                 {{"mmol", *f.n}, {"mlCaCl2Hexahydrate", *hexahydrate}, {"mlCaCl2Dihydrate", *dihydrate}}, text,
                 kCalciumAmpouleSource};
}

// The first form of the rule's line that fits. The compact form of every line fits, with
// the largest numbers single precision holds.
std::optional<Caution> Fitted(Rule rule, const Facts& facts) {
  std::optional<Caution> caution;
  for (int form = 0; form < kForms; ++form) {
    caution = rule(facts, form);
    if (!caution || caution->text.size() <= kCautionWidth) break;
  }
  return caution;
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
  const double s = IonConstantsOf(input.ion).amountPerMl;
  const Facts facts{input,
                    result,
                    LevelsOf(input.ion),
                    input.concentration,
                    Stored(static_cast<double>(result.totalDose) * s),
                    (input.ageGroup == kAgeGroupCount ? kWaterShareOldest : kWaterShare) * input.bodyMass,
                    s};
  for (const Rule rule : {Implausible, AboveNormal})
    if (auto caution = Fitted(rule, facts)) cautions.push_back(std::move(*caution));
  // Above the normal range the solution is not to be given: no word on how to give it.
  if (IsAboveNormal(facts)) return cautions;
  for (const Rule rule : {NoDose, SodiumRiseAboveLimit, SodiumRiseHighRisk, SodiumRate, PotassiumRate, PotassiumDay,
                          PotassiumCritical, CalciumLow, NormalLevel, PotassiumDilution, MagnesiumAmpoule,
                          CalciumAmpoule})
    if (auto caution = Fitted(rule, facts)) cautions.push_back(std::move(*caution));
  return cautions;
}

}  // namespace vand
