/*
 * Checks ComputeDose against worked figures. The norm times the mass is the daily requirement A;
 * its share for the hours out of 24 is D; D divided by the solution's amount per ml is V; the gap
 * between reference level and concentration, times mass and a factor, is the deficit F; T is V
 * plus F. The helpers fill one age column of an otherwise zero norms table. Comparisons are exact
 * where the rounding itself matters.
 */
#include "calc/dose.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vand {
namespace {

// Input and NormsWith must share this column: norms written for another age group would leave
// ComputeDose reading zeros.
constexpr int kAge = 7;
constexpr float kTolerance = 5e-5f;  // the worked figures are given to four decimals

ConsultationInput Input(int ion, float mass, float hours, float concentration) {
  return ConsultationInput{kAge, mass, hours, ion, concentration};
}

// The factor row matters to potassium, whose deficit is 0 while the factor is left at 0; sodium
// and calcium get their deficits without it.
NormsTable NormsWith(int row, float value, float potassiumFactor = 0.0f) {
  NormsTable norms;
  norms.At(row, kAge) = value;
  norms.At(kPotassiumDeficitRow, kAge) = potassiumFactor;
  return norms;
}

void ExpectDose(const DoseResult& r, float a, float d, float v, float f, float t) {
  EXPECT_NEAR(r.absoluteRequirement, a, kTolerance);
  EXPECT_NEAR(r.restOfDayRequirement, d, kTolerance);
  EXPECT_NEAR(r.restOfDayVolume, v, kTolerance);
  EXPECT_NEAR(r.deficit, f, kTolerance);
  EXPECT_NEAR(r.totalDose, t, kTolerance);
}

TEST(ComputeDose, SodiumBelowReference) {
  // 2 * 70 = 140 for the day, half of it for 12 hours, and 70 / 1.71 = 40.9357 ml; the deficit is
  // (145 - 130) * 70 * 0.12 = 126.
  const DoseResult r = ComputeDose(Input(kIonSodium, 70, 12, 130), NormsWith(kIonSodium, 2.0f));
  ExpectDose(r, 140, 70, 40.9357f, 126, 166.9357f);
  EXPECT_EQ(r.absoluteRequirement, 140.0f);
  EXPECT_EQ(r.restOfDayRequirement, 70.0f);
}

TEST(ComputeDose, PotassiumTakesItsFactorFromTheNorms) {
  const DoseResult r =
      ComputeDose(Input(kIonPotassium, 5, 24, 3.0f), NormsWith(kIonPotassium, 2.5f, 0.4f));
  ExpectDose(r, 12.5f, 12.5f, 12.5f, 3, 15.5f);
  EXPECT_EQ(r.restOfDayVolume, r.restOfDayRequirement);  // one mmol per ml
}

TEST(ComputeDose, MagnesiumWithoutConcentration) {
  // A concentration of 0 counts as not given, so the deficit is 0 and not that of a patient 2.5
  // below the reference.
  const DoseResult r = ComputeDose(Input(kIonMagnesium, 20, 6, 0), NormsWith(kIonMagnesium, 0.3f));
  ExpectDose(r, 6, 1.5f, 0.7218f, 0, 0.7218f);
  EXPECT_EQ(r.deficit, 0.0f);
  EXPECT_EQ(r.totalDose, r.restOfDayVolume);
}

TEST(ComputeDose, CalciumAboveReferenceGivesNegativeDeficit) {
  // The figures fit a reference level of 2.5 and a factor of 0.11: (2.5 - 3.0) * 10 * 0.11 =
  // -0.55. A negative deficit is kept and lowers the total.
  const DoseResult r = ComputeDose(Input(kIonCalcium, 10, 24, 3.0f), NormsWith(kIonCalcium, 1.0f));
  ExpectDose(r, 10, 10, 11.1359f, -0.55f, 10.5859f);
}

// Figures of a 1.1 kg newborn, checked against exact rational arithmetic rounded once to
// single precision. Carried out in single precision step by step, D, V and F would each
// come out one unit in the last place off (0.050416667, 0.0561432801, -0.145199999).
TEST(ComputeDose, EvaluatesInDoubleAndStoresInSingle) {
  const DoseResult r = ComputeDose(Input(kIonCalcium, 1.1f, 11, 3.7f), NormsWith(kIonCalcium, 0.1f));
  EXPECT_EQ(r.absoluteRequirement, 0.110000007f);
  EXPECT_EQ(r.restOfDayRequirement, 0.0504166707f);
  EXPECT_EQ(r.restOfDayVolume, 0.0561432876f);
  EXPECT_EQ(r.deficit, -0.145200014f);
  EXPECT_EQ(r.totalDose, -0.0890567303f);  // the exact sum is a tie, rounded to even
}

TEST(ComputeDose, ConcentrationAtTheReferenceLevelLeavesNoDeficit) {
  const float potassiumFactor = 0.4f;
  for (int ion = 1; ion <= kIonCount; ++ion) {
    const float level = IonConstantsOf(ion).referenceLevel;
    // The level minus itself is exactly 0, so plain equality holds whatever the mass and the
    // factor.
    const DoseResult r = ComputeDose(Input(ion, 33.3f, 10, level), NormsWith(ion, 1.7f, potassiumFactor));
    EXPECT_EQ(r.deficit, 0.0f) << "ion " << ion;
    EXPECT_EQ(r.totalDose, r.restOfDayVolume) << "ion " << ion;
  }
}

TEST(ComputeDose, SodiumFarAboveReferenceMakesTheTotalNegative) {
  const DoseResult r = ComputeDose(Input(kIonSodium, 10, 24, 250), NormsWith(kIonSodium, 2.0f));
  EXPECT_NEAR(r.deficit, -126.0f, kTolerance);
  EXPECT_NEAR(r.restOfDayVolume, 11.6959f, kTolerance);
  EXPECT_NEAR(r.totalDose, -114.3041f, kTolerance);
}

TEST(ComputeDose, HoursShareOutTheDailyRequirement) {
  const NormsTable norms = NormsWith(kIonCalcium, 1.3f);
  const DoseResult whole = ComputeDose(Input(kIonCalcium, 17.3f, 24, 0), norms);
  EXPECT_EQ(whole.restOfDayRequirement, whole.absoluteRequirement);
  const DoseResult one = ComputeDose(Input(kIonCalcium, 17.3f, 1, 0), norms);
  // The expected value starts from the stored A, divides in double and rounds once; D has to match
  // it to the last bit.
  EXPECT_EQ(one.restOfDayRequirement, static_cast<float>(one.absoluteRequirement / 24.0));
}

TEST(ComputeDose, ZeroNormsSilencePotassiumButNotTheOtherDeficits) {
  const NormsTable empty;
  const DoseResult potassium = ComputeDose(Input(kIonPotassium, 50, 12, 2.0f), empty);
  ExpectDose(potassium, 0, 0, 0, 0, 0);
  EXPECT_EQ(potassium.deficit, 0.0f);

  const DoseResult sodium = ComputeDose(Input(kIonSodium, 50, 12, 130), empty);
  EXPECT_EQ(sodium.absoluteRequirement, 0.0f);
  EXPECT_EQ(sodium.restOfDayVolume, 0.0f);
  EXPECT_NEAR(sodium.deficit, 90.0f, kTolerance);
  EXPECT_EQ(sodium.totalDose, sodium.deficit);
}

TEST(ComputeDose, AgeGroupCountsOnlyThroughTheNorms) {
  NormsTable norms;
  norms.At(kIonPotassium, 3) = norms.At(kIonPotassium, 11) = 2.2f;
  norms.At(kPotassiumDeficitRow, 3) = norms.At(kPotassiumDeficitRow, 11) = 0.3f;
  ConsultationInput input{3, 12.4f, 9, kIonPotassium, 3.1f};
  const DoseResult young = ComputeDose(input, norms);
  input.ageGroup = 11;
  const DoseResult old = ComputeDose(input, norms);
  EXPECT_EQ(young.totalDose, old.totalDose);
  EXPECT_EQ(young.deficit, old.deficit);
  // Without this line, a lookup in a wrong, zero column would give two equal zero deficits and
  // pass. Here the deficit is (4.5 - 3.1) * 12.4 * 0.3, about 5.2.
  EXPECT_NE(young.deficit, 0.0f);
}

TEST(ComputeDose, RefusesUnknownIonsAndAgeGroups) {
  const NormsTable norms;
  // Ions run from 1 to 4, so 0 and 5 are the nearest wrong ones; 15 is just past the last age
  // group.
  EXPECT_THROW(ComputeDose(ConsultationInput{1, 10, 24, 0, 0}, norms), std::out_of_range);
  EXPECT_THROW(ComputeDose(ConsultationInput{1, 10, 24, 5, 0}, norms), std::out_of_range);
  EXPECT_THROW(ComputeDose(ConsultationInput{15, 10, 24, 1, 0}, norms), std::out_of_range);
}

TEST(IonConstantsOf, QuotesTheSolutionsAndLevels) {
  EXPECT_EQ(IonConstantsOf(kIonPotassium).amountPerMl, 1.0f);
  EXPECT_EQ(IonConstantsOf(kIonSodium).amountPerMl, 1.71f);
  EXPECT_EQ(IonConstantsOf(kIonCalcium).amountPerMl, 0.898f);
  EXPECT_EQ(IonConstantsOf(kIonMagnesium).amountPerMl, 2.078f);
  EXPECT_EQ(IonConstantsOf(kIonPotassium).referenceLevel, 4.5f);
  EXPECT_EQ(IonConstantsOf(kIonSodium).referenceLevel, 145.0f);
  EXPECT_EQ(IonConstantsOf(kIonMagnesium).referenceLevel, 2.5f);
}

// Each of A, D, V, F and T in turn is the first to leave single precision; each is an
// overflow, never an infinite dose.
TEST(ComputeDose, AValueBeyondSinglePrecisionIsAnOverflow) {
  struct Case {
    const char* what;
    ConsultationInput input;
    NormsTable norms;
  };
  // The largest float is about 3.403e38. A: 3.4e38 * 300. D: 48 hours double 3.0e38, which itself
  // still fits. V: 3.4e38 / 0.898 is about 3.79e38. F: a zero norm keeps A, D and V at 0 while 3.5
  // * 300 * 3.4e38 overflows. T: V and F are about 3.0e38 each, and only their sum is too large.
  const Case cases[] = {
      {"A", Input(kIonSodium, 300, 12, 0), NormsWith(kIonSodium, 3.4e38f)},
      {"D", Input(kIonSodium, 1, 48, 0), NormsWith(kIonSodium, 3.0e38f)},
      {"V", Input(kIonCalcium, 1, 24, 0), NormsWith(kIonCalcium, 3.4e38f)},  // 0.898 mmol per ml
      {"F", Input(kIonPotassium, 300, 12, 1), NormsWith(kIonPotassium, 0.0f, 3.4e38f)},
      {"T", Input(kIonPotassium, 1, 24, 1), NormsWith(kIonPotassium, 3.0e38f, 3.0e38f / 3.5f)},
  };
  for (const Case& c : cases) EXPECT_THROW(ComputeDose(c.input, c.norms), std::overflow_error) << c.what;
  // Just below the edge it is a dose.
  EXPECT_NO_THROW(ComputeDose(Input(kIonSodium, 1, 24, 0), NormsWith(kIonSodium, 3.4e38f)));
}

}  // namespace
}  // namespace vand
