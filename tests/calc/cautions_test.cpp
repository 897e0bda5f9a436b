#include "calc/cautions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/cp866.h"

namespace vand {
namespace {

using R = CautionRule;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::vector<CautionRule> RulesOf(const std::vector<Caution>& cautions) {
  std::vector<CautionRule> rules;
  for (const Caution& c : cautions) rules.push_back(c.rule);
  return rules;
}

DoseResult WithTotal(float total) {
  DoseResult result;
  result.totalDose = total;
  return result;
}

struct Case {
  const char* name;
  ConsultationInput input;  // age group, mass, hours, ion, concentration
  float total;              // T, ml
  std::vector<CautionRule> expected;
};

// 70 kg over a day unless said otherwise; a total of 1 ml gives no rate, no rise and no day's
// ceiling, so that a level's own rules stand alone (with potassium's dilution, which every
// potassium total gets, and the ampoules of every calcium and magnesium total).
const Case kCases[] = {
    // The range a measurement is likely in, each side of each bound.
    {"K 0.99", {13, 70, 24, kIonPotassium, 0.99f}, 1, {R::Implausible, R::PotassiumCritical, R::PotassiumDilution}},
    {"K 1.0", {13, 70, 24, kIonPotassium, 1.0f}, 1, {R::PotassiumCritical, R::PotassiumDilution}},
    {"K 10.0", {13, 70, 24, kIonPotassium, 10.0f}, 1, {R::AboveNormal}},
    {"K 10.01", {13, 70, 24, kIonPotassium, 10.01f}, 1, {R::Implausible, R::AboveNormal}},
    {"Na 99.9", {13, 70, 24, kIonSodium, 99.9f}, 1, {R::Implausible}},
    {"Na 100", {13, 70, 24, kIonSodium, 100}, 1, {}},
    {"Na 200", {13, 70, 24, kIonSodium, 200}, 1, {R::AboveNormal}},
    {"Na 200.1", {13, 70, 24, kIonSodium, 200.1f}, 1, {R::Implausible, R::AboveNormal}},
    {"Ca 0.49", {13, 70, 24, kIonCalcium, 0.49f}, 1, {R::Implausible, R::CalciumLow, R::CalciumAmpoule}},
    {"Ca 0.5", {13, 70, 24, kIonCalcium, 0.5f}, 1, {R::CalciumLow, R::CalciumAmpoule}},
    {"Ca 5.0", {13, 70, 24, kIonCalcium, 5.0f}, 1, {R::AboveNormal}},
    {"Ca 5.01", {13, 70, 24, kIonCalcium, 5.01f}, 1, {R::Implausible, R::AboveNormal}},
    {"Mg 0.09", {13, 70, 24, kIonMagnesium, 0.09f}, 1, {R::Implausible, R::MagnesiumAmpoule}},
    {"Mg 0.1", {13, 70, 24, kIonMagnesium, 0.1f}, 1, {R::MagnesiumAmpoule}},
    {"Mg 5.0", {13, 70, 24, kIonMagnesium, 5.0f}, 1, {R::AboveNormal}},
    {"Mg 5.01", {13, 70, 24, kIonMagnesium, 5.01f}, 1, {R::Implausible, R::AboveNormal}},
    // Each edge of each normal range.
    {"K 3.49", {13, 70, 24, kIonPotassium, 3.49f}, 1, {R::PotassiumDilution}},
    {"K 3.5", {13, 70, 24, kIonPotassium, 3.5f}, 1, {R::NormalLevel, R::PotassiumDilution}},
    {"K 5.0", {13, 70, 24, kIonPotassium, 5.0f}, 1, {R::NormalLevel, R::PotassiumDilution}},
    {"K 5.01", {13, 70, 24, kIonPotassium, 5.01f}, 1, {R::AboveNormal}},
    {"Na 134.9", {13, 70, 24, kIonSodium, 134.9f}, 1, {}},
    {"Na 135", {13, 70, 24, kIonSodium, 135}, 1, {R::NormalLevel}},
    {"Na 145", {13, 70, 24, kIonSodium, 145}, 1, {R::NormalLevel}},
    {"Na 145.1", {13, 70, 24, kIonSodium, 145.1f}, 1, {R::AboveNormal}},
    {"Ca 2.19", {13, 70, 24, kIonCalcium, 2.19f}, 1, {R::CalciumAmpoule}},
    {"Ca 2.2", {13, 70, 24, kIonCalcium, 2.2f}, 1, {R::NormalLevel, R::CalciumAmpoule}},
    {"Ca 2.6", {13, 70, 24, kIonCalcium, 2.6f}, 1, {R::NormalLevel, R::CalciumAmpoule}},
    {"Ca 2.61", {13, 70, 24, kIonCalcium, 2.61f}, 1, {R::AboveNormal}},
    {"Mg 0.69", {13, 70, 24, kIonMagnesium, 0.69f}, 1, {R::MagnesiumAmpoule}},
    {"Mg 0.7", {13, 70, 24, kIonMagnesium, 0.7f}, 1, {R::NormalLevel, R::MagnesiumAmpoule}},
    {"Mg 1.0", {13, 70, 24, kIonMagnesium, 1.0f}, 1, {R::NormalLevel, R::MagnesiumAmpoule}},
    {"Mg 1.01", {13, 70, 24, kIonMagnesium, 1.01f}, 1, {R::AboveNormal}},
    // Critical potassium, low calcium.
    {"K 2.49", {13, 70, 24, kIonPotassium, 2.49f}, 1, {R::PotassiumCritical, R::PotassiumDilution}},
    {"K 2.5", {13, 70, 24, kIonPotassium, 2.5f}, 1, {R::PotassiumDilution}},
    {"Ca 1.79", {13, 70, 24, kIonCalcium, 1.79f}, 1, {R::CalciumLow, R::CalciumAmpoule}},
    {"Ca 1.8", {13, 70, 24, kIonCalcium, 1.8f}, 1, {R::CalciumAmpoule}},
    // Above the normal range whatever the total, and nothing else but an implausible level.
    {"K 6 without a total", {13, 70, 24, kIonPotassium, 6}, -1, {R::AboveNormal}},
    {"K 6 with a total not a number", {13, 70, 24, kIonPotassium, 6}, kNaN, {R::AboveNormal}},
    {"K 6 in one hour", {13, 70, 1, kIonPotassium, 6}, 300, {R::AboveNormal}},
    {"Na 150, a rise", {13, 70, 1, kIonSodium, 150}, 500, {R::AboveNormal}},
    // The total.
    {"total 0", {13, 70, 24, kIonCalcium, 2.0f}, 0, {R::NoDose}},
    {"total just below 0", {13, 70, 24, kIonCalcium, 2.0f}, -0.001f, {R::NoDose}},
    {"total just above 0", {13, 70, 24, kIonCalcium, 2.0f}, 0.001f, {R::CalciumAmpoule}},
    {"normal and no dose", {13, 70, 24, kIonMagnesium, 0.85f}, -0.5f, {R::NoDose, R::NormalLevel}},
    // Sodium 120 with 42 l of water: the rise crosses 8 at about 212.4 ml and 10 at 265.8 ml;
    // 0.5 an hour, in one hour, at about 13.2 ml.
    {"rise below 8", {13, 70, 24, kIonSodium, 120}, 212.3f, {}},
    {"rise above 8", {13, 70, 24, kIonSodium, 120}, 212.5f, {R::SodiumRiseHighRisk}},
    {"rise below 10", {13, 70, 24, kIonSodium, 120}, 265.7f, {R::SodiumRiseHighRisk}},
    {"rise above 10", {13, 70, 24, kIonSodium, 120}, 266.0f, {R::SodiumRise}},
    {"rise below 0.5 an hour", {13, 70, 1, kIonSodium, 120}, 13.1f, {}},
    {"rise above 0.5 an hour", {13, 70, 1, kIonSodium, 120}, 13.3f, {R::SodiumRate}},
    {"the oldest group's 35 l", {14, 70, 24, kIonSodium, 120}, 222.0f, {R::SodiumRise}},
    {"sodium without a level", {13, 70, 1, kIonSodium, 0}, 5000, {}},
    // Potassium's rate: 10 mmol/h from 40 kg on, 0.5 mmol/kg/h below and never above 10.
    {"70 kg at 10 mmol/h", {13, 70, 1, kIonPotassium, 0}, 10, {R::PotassiumDilution}},
    {"70 kg at 10.01 mmol/h", {13, 70, 1, kIonPotassium, 0}, 10.01f, {R::PotassiumRate, R::PotassiumDilution}},
    {"40 kg at 10.01 mmol/h", {10, 40, 1, kIonPotassium, 0}, 10.01f, {R::PotassiumRate, R::PotassiumDilution}},
    {"39.9 kg at 10 mmol/h", {10, 39.9f, 1, kIonPotassium, 0}, 10, {R::PotassiumDilution}},
    {"39.9 kg at 10.01 mmol/h", {10, 39.9f, 1, kIonPotassium, 0}, 10.01f, {R::PotassiumRate, R::PotassiumDilution}},
    {"20 kg at 10 mmol/h", {8, 20, 1, kIonPotassium, 0}, 10, {R::PotassiumDilution}},
    {"20 kg at 10.01 mmol/h", {8, 20, 1, kIonPotassium, 0}, 10.01f, {R::PotassiumRate, R::PotassiumDilution}},
    {"12 kg at 6 mmol/h", {5, 12, 2, kIonPotassium, 0}, 12, {R::PotassiumDilution}},
    {"12 kg at 6.01 mmol/h", {5, 12, 2, kIonPotassium, 0}, 12.02f, {R::PotassiumRate, R::PotassiumDilution}},
    // Potassium's day: 200 mmol from 40 kg on, 3 mmol/kg below.
    {"40 kg, 200 mmol", {10, 40, 24, kIonPotassium, 0}, 200, {R::PotassiumDilution}},
    {"40 kg, 200.1 mmol", {10, 40, 24, kIonPotassium, 0}, 200.1f, {R::PotassiumDay, R::PotassiumDilution}},
    {"30 kg, 90 mmol", {9, 30, 24, kIonPotassium, 0}, 90, {R::PotassiumDilution}},
    {"30 kg, 90.1 mmol", {9, 30, 24, kIonPotassium, 0}, 90.1f, {R::PotassiumDay, R::PotassiumDilution}},
    // Five at once, highest priority first.
    {"five for potassium",
     {13, 70, 1, kIonPotassium, 0.5f},
     250,
     {R::Implausible, R::PotassiumRate, R::PotassiumDay, R::PotassiumCritical, R::PotassiumDilution}},
    // A number that is not finite gives its rule nothing rather than a wrong line.
    {"sodium, total not a number", {13, 70, 24, kIonSodium, 110}, kNaN, {}},
    {"potassium, infinite total", {13, 70, 1, kIonPotassium, 0}, kInfinity, {}},
    {"potassium, the mixture beyond single precision",
     {13, 70, 24, kIonPotassium, 0},
     3e38f,
     {R::PotassiumRate, R::PotassiumDay}},
};

TEST(Cautions, TableOfRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Caution> cautions = CautionsFor(c.input, WithTotal(c.total));
    EXPECT_EQ(RulesOf(cautions), c.expected);
    for (const Caution& caution : cautions) {
      EXPECT_LE(caution.text.size(), kCautionWidth) << Cp866ToUtf8(caution.text);
      EXPECT_FALSE(caution.source.empty());
    }
  }
}

TEST(Cautions, IdsAndLevels) {
  struct Expected {
    CautionRule rule;
    const char* id;
    CautionLevel level;
  };
  const Expected expected[] = {
      {R::Implausible, "implausible", CautionLevel::Stop},
      {R::AboveNormal, "above-normal", CautionLevel::Stop},
      {R::NoDose, "no-dose", CautionLevel::Stop},
      {R::SodiumRise, "sodium-rise", CautionLevel::Warn},
      {R::SodiumRiseHighRisk, "sodium-rise-high-risk", CautionLevel::Warn},
      {R::SodiumRate, "sodium-rate", CautionLevel::Warn},
      {R::PotassiumRate, "potassium-rate", CautionLevel::Warn},
      {R::PotassiumDay, "potassium-day", CautionLevel::Warn},
      {R::PotassiumCritical, "potassium-critical", CautionLevel::Warn},
      {R::CalciumLow, "calcium-low", CautionLevel::Warn},
      {R::NormalLevel, "normal-level", CautionLevel::Advice},
      {R::PotassiumDilution, "potassium-dilution", CautionLevel::Advice},
      {R::MagnesiumAmpoule, "magnesium-ampoule", CautionLevel::Advice},
      {R::CalciumAmpoule, "calcium-ampoule", CautionLevel::Advice},
  };
  std::vector<CautionRule> seen;
  for (const Case& c : kCases)
    for (const Caution& caution : CautionsFor(c.input, WithTotal(c.total))) {
      const Expected* e = nullptr;
      for (const Expected& x : expected)
        if (x.rule == caution.rule) e = &x;
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(caution.id, e->id);
      EXPECT_EQ(caution.level, e->level) << e->id;
      seen.push_back(caution.rule);
    }
  for (const Expected& x : expected) EXPECT_NE(std::find(seen.begin(), seen.end(), x.rule), seen.end()) << x.id;
  EXPECT_EQ(LevelName(CautionLevel::Stop), "stop");
  EXPECT_EQ(LevelName(CautionLevel::Warn), "warn");
  EXPECT_EQ(LevelName(CautionLevel::Advice), "advice");
}

// The norms of the shipped norms file for the groups of the review's cases: rows 1-4 mmol/kg
// a day of K, Na, Ca, Mg, row 5 potassium's deficit factor.
NormsTable ShippedNorms() {
  NormsTable norms;
  const float group11[kNormsRows] = {1.2f, 1.5f, 0.3f, 0.1f, 0.2f};
  const float group13[kNormsRows] = {1.0f, 1.2f, 0.25f, 0.1f, 0.2f};
  const float group14[kNormsRows] = {1.0f, 1.0f, 0.15f, 0.1f, 0.2f};
  for (int row = 1; row <= kNormsRows; ++row) {
    norms.At(row, 11) = group11[row - 1];
    norms.At(row, 13) = group13[row - 1];
    norms.At(row, 14) = group14[row - 1];
  }
  return norms;
}

double Named(const Caution& c, std::string_view name) {
  for (const CautionNumber& n : c.numbers)
    if (n.name == name) return n.value;
  ADD_FAILURE() << c.id << " names no " << name;
  return std::nan("");
}

struct Line {
  CautionRule rule;
  std::string text;  // UTF-8
  std::vector<std::pair<const char*, double>> numbers;
};

struct Consultation {
  const char* name;
  ConsultationInput input;
  std::vector<Line> lines;  // every caution, in order
};

void ExpectLines(const ConsultationInput& input, const DoseResult& result, const std::vector<Line>& lines) {
  const std::vector<Caution> cautions = CautionsFor(input, result);
  ASSERT_EQ(cautions.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Caution& c = cautions[i];
    EXPECT_EQ(c.rule, lines[i].rule) << c.id;
    EXPECT_EQ(Cp866ToUtf8(c.text), lines[i].text);
    EXPECT_LE(c.text.size(), kCautionWidth);
    ASSERT_EQ(c.numbers.size(), lines[i].numbers.size()) << c.id;
    for (const auto& [name, value] : lines[i].numbers) EXPECT_NEAR(Named(c, name), value, 1e-3 * (1 + std::fabs(value))) << c.id << " " << name;
  }
}

// The clinical review's consultations, through the calculation with the shipped norms.
TEST(Cautions, TheReviewsConsultations) {
  const Consultation consultations[] = {
      {"high potassium and no total", {14, 70, 1, kIonPotassium, 7.0f},
       {{R::AboveNormal, "Калий выше нормы (>5.0 ммоль/л): раствор калия противопоказан, не вводить",
         {{"concentration", 7.0}, {"upperLimit", 5.0}}}}},
      {"high potassium and a total", {14, 70, 24, kIonPotassium, 7.0f},
       {{R::AboveNormal, "Калий выше нормы (>5.0 ммоль/л): раствор калия противопоказан, не вводить",
         {{"concentration", 7.0}, {"upperLimit", 5.0}}}}},
      {"no rate beside a high potassium", {14, 300, 24, kIonPotassium, 5.1f},
       {{R::AboveNormal, "Калий выше нормы (>5.0 ммоль/л): раствор калия противопоказан, не вводить",
         {{"concentration", 5.1}, {"upperLimit", 5.0}}}}},
      // 39 kg: 13.65 mmol in one hour passes the adult rate.
      {"a child's rate", {11, 39, 1, kIonPotassium, 3.0f},
       {{R::PotassiumRate, "Калий: 13.7 ммоль/ч (>10): вводить не менее 2 ч, только разведенным",
         {{"rate", 13.65}, {"limit", 10}, {"minHours", 2}}},
        {R::PotassiumDilution, "KCl только разведенным: от 342 мл в вену (170.6 мл/ч, 2 ч), от 171 мл в ЦВК",
         {{"peripheralMl", 341.25}, {"centralMl", 170.625}, {"pumpMlPerHour", 170.625}, {"pumpHours", 2}}}}},
      {"a child's critical potassium", {11, 39, 1, kIonPotassium, 1.9f},
       {{R::PotassiumRate, "Калий: 22.2 ммоль/ч (>10): вводить не менее 3 ч, только разведенным",
         {{"rate", 22.23}, {"limit", 10}, {"minHours", 3}}},
        {R::PotassiumCritical, "Калий 1.9 ммоль/л (<2.5): непрерывный мониторинг ЭКГ; проверить, восполнить Mg",
         {{"concentration", 1.9}, {"limit", 2.5}}},
        {R::PotassiumDilution, "KCl только разведенным: от 556 мл в вену (185.2 мл/ч, 3 ч), от 278 мл в ЦВК",
         {{"peripheralMl", 555.75}, {"centralMl", 277.875}, {"pumpMlPerHour", 185.25}, {"pumpHours", 3}}}}},
      {"a day's potassium", {14, 150, 24, kIonPotassium, 2.6f},
       {{R::PotassiumDay, "Калий: 207.0 ммоль/сут (>200): за 24 ч не более 200 ммоль, остаток завтра",
         {{"mmol", 207}, {"ceiling", 200}}},
        {R::PotassiumDilution, "KCl только разведенным: от 5175 мл в вену (215.6 мл/ч, 24 ч), от 2588 мл в ЦВК",
         {{"peripheralMl", 5175}, {"centralMl", 2587.5}, {"pumpMlPerHour", 215.625}, {"pumpHours", 24}}}}},
      {"a normal sodium", {14, 70, 24, kIonSodium, 136},
       {{R::NormalLevel, "Натрий в норме (135-145): дефицита нет, вводить только потребность 40.9 мл",
         {{"concentration", 136}, {"low", 135}, {"high", 145}, {"requirementMl", 70 / 1.71}}}}},
      {"a sodium rise within one hour", {14, 70, 1, kIonSodium, 112},
       {{R::SodiumRise, "Натрий: +12.6 ммоль/л за 1 ч (>10): не более 220 мл/сут, при риске ОДС 176",
         {{"rise", 12.6334}, {"hours", 1}, {"mostMl", 350000.0 / 1588}, {"mostMlHighRisk", 280000.0 / 1590}}},
        {R::SodiumRate, "Натрий растет на 12.63 ммоль/л в час (>0.5): вводить не менее 26 ч",
         {{"rate", 12.6334}, {"limit", 0.5}, {"minHours", 26}}}}},
      {"an implausible potassium", {14, 70, 24, kIonPotassium, 0.1f},
       {{R::Implausible, "Калий 0.1 ммоль/л вне 1.0-10.0: маловероятно, проверить анализ и единицы",
         {{"concentration", 0.1}, {"low", 1}, {"high", 10}}},
        {R::PotassiumCritical, "Калий 0.1 ммоль/л (<2.5): непрерывный мониторинг ЭКГ; проверить, восполнить Mg",
         {{"concentration", 0.1}, {"limit", 2.5}}},
        {R::PotassiumDilution, "KCl только разведенным: от 3290 мл в вену (137.0 мл/ч, 24 ч), от 1645 мл в ЦВК",
         {{"peripheralMl", 3290}, {"centralMl", 1645}, {"pumpMlPerHour", 3290 / 24.0}, {"pumpHours", 24}}}}},
      {"a total calcium of 1.6", {14, 70, 24, kIonCalcium, 1.6f},
       {{R::CalciumLow, "Кальций 1.6 (<1.8): указывать общий; если он общий - тяжелая гипокальциемия",
         {{"concentration", 1.6}, {"limit", 1.8}}},
        {R::CalciumAmpoule, "Кальций 16.7 ммоль = 36.7 мл 10% CaCl2·6H2O или 24.6 мл 10% CaCl2·2H2O",
         {{"mmol", 16.7231}, {"mlCaCl2Hexahydrate", 16.7231 / 0.456}, {"mlCaCl2Dihydrate", 16.7231 / 0.68}}}}},
      // 70 kg, sodium 110 over a day: the sheet's 334.9 ml.
      {"the sheet's sodium", {14, 70, 24, kIonSodium, 110},
       {{R::SodiumRise, "Натрий: +15.2 ммоль/л за 24 ч (>10): не более 220 мл/сут, при риске ОДС 175",
         {{"rise", 15.1662}, {"hours", 24}, {"mostMl", 350000.0 / 1590}, {"mostMlHighRisk", 280000.0 / 1592}}},
        {R::SodiumRate, "Натрий растет на 0.63 ммоль/л в час (>0.5): вводить не менее 31 ч",
         {{"rate", 15.1662 / 24}, {"limit", 0.5}, {"minHours", 31}}}}},
      {"a magnesium", {13, 70, 24, kIonMagnesium, 0.5f},
       {{R::MagnesiumAmpoule, "Магний 21.5 ммоль = 21.3 мл 25% MgSO4·7H2O (мл результатов - безводной соли)",
         {{"mmol", 21.546}, {"ml25MgSO4", 21.546 / 1.01}}}}},
      {"a high sodium", {13, 70, 24, kIonSodium, 150},
       {{R::AboveNormal, "Натрий выше нормы (>145 ммоль/л): 10% NaCl противопоказан; дефицит воды 3.0 л",
         {{"concentration", 150}, {"upperLimit", 145}, {"freeWaterLitres", 3.0}}}}},
      {"a high calcium", {13, 70, 24, kIonCalcium, 3.5f},
       {{R::AboveNormal, "Кальций выше нормы (>2.6 ммоль/л): раствор кальция не вводить",
         {{"concentration", 3.5}, {"upperLimit", 2.6}}}}},
  };
  const NormsTable norms = ShippedNorms();
  for (const Consultation& c : consultations) {
    SCOPED_TRACE(c.name);
    ExpectLines(c.input, ComputeDose(c.input, norms), c.lines);
  }
}

// Totals of ml written by hand: what the calculation rarely or never gives.
TEST(Cautions, LinesOfTotalsByHand) {
  const Consultation consultations[] = {
      {"within the general limit", {13, 70, 24, kIonSodium, 120},
       {{R::SodiumRiseHighRisk, "Натрий: +9.4 ммоль/л за 24 ч (>8): при высоком риске ОДС не более 212 мл/сут",
         {{"rise", 9.4083}, {"hours", 24}, {"mostMlHighRisk", 336000.0 / 1582}}}}},
      // 300 mmol for 10 kg: 60 hours at 5 mmol/h are more than a day.
      {"more hours than a day", {5, 10, 24, kIonPotassium, 0},
       {{R::PotassiumRate, "Калий: 12.5 ммоль/ч (>5): за 24 ч не более 120.0 мл, остаток на след. сутки",
         {{"rate", 12.5}, {"limit", 5}, {"mostMlIn24h", 120}}},
        {R::PotassiumDay, "Калий: 300.0 ммоль/сут (>30): за 24 ч не более 30 ммоль, остаток завтра",
         {{"mmol", 300}, {"ceiling", 30}}},
        {R::PotassiumDilution, "KCl только разведенным: от 7500 мл в вену (125.0 мл/ч, 60 ч), от 3750 мл в ЦВК",
         {{"peripheralMl", 7500}, {"centralMl", 3750}, {"pumpMlPerHour", 125}, {"pumpHours", 60}}}}},
      {"no dose", {13, 70, 24, kIonCalcium, 2.0f},
       {{R::NoDose, "Суммарная доза не больше 0: это не доза, вводить нечего", {{"total", -3}}}}},
  };
  const float totals[] = {250, 300, -3};
  for (std::size_t i = 0; i < std::size(consultations); ++i) {
    SCOPED_TRACE(consultations[i].name);
    ExpectLines(consultations[i].input, WithTotal(totals[i]), consultations[i].lines);
  }
}

// Norms of 100 000 mmol/kg make every number long: the lines take fewer decimals, then a
// compact form, and are all shown.
TEST(Cautions, LongNumbersShortenTheirLineAndStayShown) {
  NormsTable norms;
  for (int row = 1; row <= 4; ++row) norms.At(row, 13) = 1e5f;
  const ConsultationInput potassium{13, 70, 1, kIonPotassium, 3.0f};
  const DoseResult result = ComputeDose(potassium, norms);  // 291 667 ml in one hour, no deficit factor
  ExpectLines(potassium, result,
              {{R::PotassiumRate, "Калий: 291667 ммоль/ч (>10): за 24 ч не более 240 мл, остаток завтра",
                {{"rate", 291666.7}, {"limit", 10}, {"mostMlIn24h", 240}}},
               {R::PotassiumDay, "Калий: 291666.7 ммоль/сут (>200): за 24 ч не более 200 ммоль, остаток завтра",
                {{"mmol", 291666.7}, {"ceiling", 200}}},
               {R::PotassiumDilution, "KCl развести: от 7.3e6 мл в вену (249 мл/ч, 3.0e4 ч), от 3.7e6 мл в ЦВК",
                {{"peripheralMl", 7291667}, {"centralMl", 3645833}, {"pumpMlPerHour", 7291667 / 29167.0},
                 {"pumpHours", 29167}}}});

  // Whatever single precision holds: every line of every rule within its width.
  const float totals[] = {1e4f, 9.9999e6f, 1.2345e9f, 1e15f, 1e25f, 3e37f, 3.4e38f};
  const float levels[kIonCount][6] = {{0.05f, 0.95f, 2.45f, 4.25f, 9.99f, 250},
                                      {99.95f, 112.35f, 140.05f, 199.95f, 250, 0},
                                      {0.05f, 1.75f, 2.45f, 4.95f, 250, 0},
                                      {0.05f, 0.85f, 1.05f, 99.95f, 250, 0}};
  std::vector<CautionRule> shown;
  for (int ion = 1; ion <= kIonCount; ++ion)
    for (const float level : levels[ion - 1])
      for (const float mass : {0.9f, 12.35f, 39.9f, 300.0f})
        for (const float hours : {1.0f, 24.0f})
          for (const float total : totals) {
            DoseResult r = WithTotal(total);
            r.restOfDayVolume = total;
            for (const Caution& c : CautionsFor({14, mass, hours, ion, level}, r)) {
              EXPECT_LE(c.text.size(), kCautionWidth) << Cp866ToUtf8(c.text);
              shown.push_back(c.rule);
            }
          }
  for (const CautionRule rule : {R::AboveNormal, R::SodiumRise, R::SodiumRate, R::PotassiumRate, R::PotassiumDay,
                                 R::PotassiumDilution, R::NormalLevel, R::MagnesiumAmpoule, R::CalciumAmpoule})
    EXPECT_NE(std::find(shown.begin(), shown.end(), rule), shown.end()) << static_cast<int>(rule);
}

}  // namespace
}  // namespace vand
