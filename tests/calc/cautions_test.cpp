#include "calc/cautions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/cp866.h"

namespace vand {
namespace {

using R = CautionRule;

struct Case {
  const char* name;
  ConsultationInput input;       // age group, mass, hours, ion, concentration
  std::optional<float> total;    // T; none: as computed with a missing norms file
  std::vector<CautionRule> expected;
};

// The total as the calculation gives it when the norms file is missing (A = D = V = 0):
// the deficit alone.
float TotalWithoutNorms(const ConsultationInput& input) { return ComputeDose(input, NormsTable{}).totalDose; }

std::vector<CautionRule> RulesOf(const std::vector<Caution>& cautions) {
  std::vector<CautionRule> rules;
  for (const Caution& c : cautions) rules.push_back(c.rule);
  return rules;
}

const Case kCases[] = {
    // Sodium at 70 kg, deficit alone: the rise crosses 10 at about 113.5 mmol/l with 42 l
    // of water (group 13) and 118.65 with 35 l (group 14).
    {"sodium group 13 below crossing", {13, 70, 24, kIonSodium, 113.4f}, {}, {R::SodiumRise}},
    {"sodium group 13 above crossing", {13, 70, 24, kIonSodium, 113.6f}, {}, {}},
    {"sodium group 14 below crossing", {14, 70, 24, kIonSodium, 118.6f}, {}, {R::SodiumRise}},
    {"sodium group 14 above crossing", {14, 70, 24, kIonSodium, 118.7f}, {}, {}},
    {"sodium without concentration", {13, 70, 24, kIonSodium, 0}, 5000.0f, {}},
    // Potassium: 10 mmol/h from 40 kg on, 0.5 mmol/kg/h below.
    {"potassium 70 kg at 10 mmol/h", {13, 70, 1, kIonPotassium, 0}, 10.0f, {}},
    {"potassium 70 kg at 10.01 mmol/h", {13, 70, 1, kIonPotassium, 0}, 10.01f, {R::PotassiumRate}},
    {"potassium 40 kg at 10.01 mmol/h", {10, 40, 1, kIonPotassium, 0}, 10.01f, {R::PotassiumRate}},
    {"potassium 39.9 kg at 19.95 mmol/h", {10, 39.9f, 1, kIonPotassium, 0}, 19.95f, {}},
    {"potassium 39.9 kg at 20 mmol/h", {10, 39.9f, 1, kIonPotassium, 0}, 20.0f, {R::PotassiumRate}},
    {"potassium 30 kg over 2 h at 15 mmol/h", {9, 30, 2, kIonPotassium, 0}, 30.0f, {}},
    {"potassium 30 kg over 2 h at 15.01 mmol/h", {9, 30, 2, kIonPotassium, 0}, 30.02f, {R::PotassiumRate}},
    // The normal ranges' upper edges, with a total to give.
    {"potassium 5.0", {13, 70, 24, kIonPotassium, 5.0f}, 5.0f, {}},
    {"potassium 5.01", {13, 70, 24, kIonPotassium, 5.01f}, 5.0f, {R::AboveNormal}},
    {"sodium 145", {13, 70, 24, kIonSodium, 145.0f}, 5.0f, {}},
    {"sodium 145.1", {13, 70, 24, kIonSodium, 145.1f}, 5.0f, {R::AboveNormal}},
    {"calcium 2.6", {13, 70, 24, kIonCalcium, 2.6f}, 5.0f, {}},
    {"calcium 2.61", {13, 70, 24, kIonCalcium, 2.61f}, 5.0f, {R::AboveNormal}},
    {"magnesium 1.01", {13, 70, 24, kIonMagnesium, 1.01f}, 5.0f, {R::AboveNormal}},
    {"above normal without a total", {13, 70, 24, kIonPotassium, 6.0f}, -1.0f, {R::NoDose}},
    // Magnesium's normal range, the calcium that looks ionised.
    {"magnesium 0.69", {13, 70, 24, kIonMagnesium, 0.69f}, 5.0f, {}},
    {"magnesium 0.70", {13, 70, 24, kIonMagnesium, 0.7f}, 5.0f, {R::MagnesiumNormal}},
    {"magnesium 1.00", {13, 70, 24, kIonMagnesium, 1.0f}, 5.0f, {R::MagnesiumNormal}},
    {"calcium 1.79", {13, 70, 24, kIonCalcium, 1.79f}, 5.0f, {R::CalciumIonised}},
    {"calcium 1.80", {13, 70, 24, kIonCalcium, 1.8f}, 5.0f, {}},
    // The total.
    {"total 0", {13, 70, 24, kIonCalcium, 2.0f}, 0.0f, {R::NoDose}},
    {"total just below 0", {13, 70, 24, kIonCalcium, 2.0f}, -0.001f, {R::NoDose}},
    {"total just above 0", {13, 70, 24, kIonCalcium, 2.0f}, 0.001f, {}},
    // Several at once, highest priority first.
    {"sodium rise and above normal", {13, 70, 24, kIonSodium, 150.0f}, 500.0f, {R::SodiumRise, R::AboveNormal}},
    {"potassium rate and above normal", {13, 70, 1, kIonPotassium, 5.5f}, 23.9f, {R::PotassiumRate, R::AboveNormal}},
    {"magnesium normal, no dose", {13, 70, 24, kIonMagnesium, 0.85f}, -0.5f, {R::MagnesiumNormal, R::NoDose}},
    {"calcium ionised, no dose", {13, 70, 24, kIonCalcium, 1.0f}, 0.0f, {R::CalciumIonised, R::NoDose}},
    // A total that is no number gives nothing rather than a wrong caution.
    {"sodium with a total not a number", {13, 70, 24, kIonSodium, 110},
     std::numeric_limits<float>::quiet_NaN(), {}},
    {"potassium with an infinite total", {13, 70, 1, kIonPotassium, 0},
     std::numeric_limits<float>::infinity(), {}},
};

TEST(Cautions, TableOfRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DoseResult result;
    result.totalDose = c.total ? *c.total : TotalWithoutNorms(c.input);
    const std::vector<Caution> cautions = CautionsFor(c.input, result);
    EXPECT_EQ(RulesOf(cautions), c.expected);
    for (const Caution& caution : cautions) {
      EXPECT_LE(caution.text.size(), kCautionWidth);
      EXPECT_FALSE(caution.id.empty());
      EXPECT_FALSE(caution.source.empty());
    }
  }
}

double Named(const Caution& c, std::string_view name) {
  for (const CautionNumber& n : c.numbers)
    if (n.name == name) return n.value;
  ADD_FAILURE() << "no number " << name;
  return std::nan("");
}

// The doctor's examples: 70 kg, sodium 110 over a day with a total of 334.9 ml; potassium
// 23.9 ml in one hour.
TEST(Cautions, NamedNumbersAndTheirLines) {
  DoseResult sodium;
  sodium.totalDose = 334.9f;
  const auto man = CautionsFor({13, 70, 24, kIonSodium, 110}, sodium);
  ASSERT_EQ(RulesOf(man), std::vector<CautionRule>{R::SodiumRise});
  EXPECT_NEAR(Named(man[0], "rise"), 12.66, 0.01);
  EXPECT_NEAR(Named(man[0], "mostMl"), 420000.0 / 1590.0, 0.01);  // 10 000 * 42 / (1710 - 110 - 10)
  EXPECT_EQ(man[0].text, "Натрий: подъем на 12.7 ммоль/л за сутки (>10); за 24 ч до 264.2 мл"_cp);
  EXPECT_NE(man[0].source.find("Eur J Endocrinol 2014;170:G1"), std::string_view::npos);
  EXPECT_NE(man[0].source.find("N Engl J Med 2000;342:1581"), std::string_view::npos);

  const auto older = CautionsFor({14, 70, 24, kIonSodium, 110}, sodium);
  ASSERT_EQ(older.size(), 1u);
  EXPECT_NEAR(Named(older[0], "rise"), 15.16, 0.01);  // 35 l of water
  EXPECT_NEAR(Named(older[0], "mostMl"), 350000.0 / 1590.0, 0.01);

  DoseResult potassium;
  potassium.totalDose = 23.9f;
  const auto fast = CautionsFor({13, 70, 1, kIonPotassium, 3.0f}, potassium);
  ASSERT_EQ(fast.size(), 1u);
  EXPECT_NEAR(Named(fast[0], "rate"), 23.9, 1e-4);
  EXPECT_NEAR(Named(fast[0], "limit"), 10, 0);
  EXPECT_NEAR(Named(fast[0], "hours"), 2.39, 1e-4);
  EXPECT_EQ(fast[0].text, "Калий: 23.9 ммоль/ч (>10 ммоль/ч); вводить не менее 2.4 ч"_cp);

  // A child: the limit is 0.5 mmol/kg/h, and the hours may pass a day.
  potassium.totalDose = 300.0f;
  const auto child = CautionsFor({5, 10, 24, kIonPotassium, 2.0f}, potassium);
  ASSERT_EQ(child.size(), 1u);
  EXPECT_EQ(child[0].text, "Калий: 12.5 ммоль/ч (>5 ммоль/ч); вводить не менее 60.0 ч"_cp);
}

TEST(Cautions, NumbersTooLongForTheLineGiveNothing) {
  DoseResult huge;
  huge.totalDose = 1e9f;  // only absurd norms give this
  EXPECT_TRUE(CautionsFor({13, 70, 1, kIonPotassium, 0}, huge).empty());
}

}  // namespace
}  // namespace vand
