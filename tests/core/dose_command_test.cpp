// The command line's consultation: its arguments read as the prompts read them, and the
// messages of the wrong ones.

#include "core/dose_command.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace vand {
namespace {

TEST(DoseArguments, ReadAsThePromptsReadThem) {
  struct Good {
    std::vector<std::string> words;
    ConsultationInput input;
  };
  const Good good[] = {
      {{"13", "70", "24", "Na", "110"}, {13, 70, 24, kIonSodium, 110}},
      {{"1", "2,5", "6,9", "k"}, {1, 2.5f, 6, kIonPotassium, 0}},
      {{"14", "300", "1", "4", "0,85"}, {14, 300, 1, kIonMagnesium, 0.85f}},
      {{"2", "0.81", "24", "CA", "0"}, {2, 0.81f, 24, kIonCalcium, 0}},
      {{"7", "12.5", "24.9", "mG", "250"}, {7, 12.5f, 24, kIonMagnesium, 250}},
      {{"3", ".9", "24", "K", "-0"}, {3, 0.9f, 24, kIonPotassium, 0}},
  };
  for (const Good& g : good) {
    const auto parsed = ParseDoseArguments(g.words);
    ASSERT_TRUE(std::holds_alternative<ConsultationInput>(parsed)) << g.words[1];
    const ConsultationInput& in = std::get<ConsultationInput>(parsed);
    EXPECT_EQ(in.ageGroup, g.input.ageGroup);
    EXPECT_EQ(in.bodyMass, g.input.bodyMass);
    EXPECT_EQ(in.hours, g.input.hours);
    EXPECT_EQ(in.ion, g.input.ion);
    EXPECT_EQ(in.concentration, g.input.concentration);
  }
  struct Bad {
    std::vector<std::string> words;
    const char* piece;  // a piece of the message
  };
  const Bad bad[] = {
      {{"13", "70", "24"}, "needs AGE MASS HOURS ION"},
      {{"13", "70", "24", "Na", "1", "2"}, "needs AGE"},
      {{"0", "70", "24", "Na"}, "age group"},
      {{"15", "70", "24", "Na"}, "'15'"},
      {{"1.5", "70", "24", "Na"}, "age group"},
      {{"13", "0.8", "24", "Na"}, "body mass"},
      {{"13", "300,1", "24", "Na"}, "'300,1'"},
      {{"13", "70kg", "24", "Na"}, "body mass"},
      {{"13", "", "24", "Na"}, "body mass"},
      {{"13", "70", "0.5", "Na"}, "hours"},
      {{"13", "70", "25", "Na"}, "hours"},
      {{"13", "70", "24", "Cl"}, "unknown ion 'Cl'"},
      {{"13", "70", "24", "5"}, "unknown ion"},
      {{"13", "70", "24", "Na", "250.5"}, "concentration"},
      {{"13", "70", "24", "Na", "-0,1"}, "concentration"},
      {{"13", "70", "24", "Na", "abc"}, "'abc'"},
      {{"13", "70", "24", "Na", "\x1b[2J"}, "'?[2J'"},
      // A comma that is no decimal comma ends the prompt's number before the word ends.
      {{"13", "70", "24", "Na", ",5"}, "concentration"},
      {{"1", ",9", "24", "K"}, "body mass"},
      {{"13", "70", "24", "Na", "5,"}, "concentration"},
      {{"13", "70", "24", "Na", "-"}, "concentration"},
  };
  for (const Bad& b : bad) {
    const auto parsed = ParseDoseArguments(b.words);
    ASSERT_TRUE(std::holds_alternative<DoseArgumentError>(parsed)) << b.piece;
    const std::string& message = std::get<DoseArgumentError>(parsed).message;
    EXPECT_NE(message.find(b.piece), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace vand
