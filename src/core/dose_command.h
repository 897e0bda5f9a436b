#pragma once
// `vandorisema --dose AGE MASS HOURS ION [CONC]`: one consultation without a terminal.
// The results sheet in UTF-8 and the caution lines, or with --json one JSON object. It
// reads the norms file as the terminal program finds it, and no other file.

#include <string>
#include <variant>
#include <vector>

#include "calc/dose.h"
#include "platform/data_lookup.h"

namespace vand {

// A mistake in the arguments, told in the user's language (UTF-8, one line).
struct DoseArgumentError {
  std::string message;
};

// The consultation of the words after --dose, each number read as the prompts read it and
// checked against their limits (calc/limits.h); the age group is a whole number of the
// list, the ion K, Na, Ca, Mg or 1..4, no concentration 0. A number is written with a
// point or a decimal comma between digits, and nothing else may follow it.
std::variant<ConsultationInput, DoseArgumentError> ParseDoseArguments(const std::vector<std::string>& words);

struct DoseAnswer {
  int status = 0;  // 0 answered, 1 the norms could not be read, 2 a mistake in the arguments
  std::string out;
  std::string err;
};

// The whole command: the arguments, the norms file found through `files`, the answer.
DoseAnswer RunDoseCommand(const std::vector<std::string>& words, bool json, const DataFiles& files);

}  // namespace vand
