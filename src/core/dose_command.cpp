#include "core/dose_command.h"

#include <charconv>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "calc/cautions.h"
#include "calc/limits.h"
#include "calc/norms_table.h"
#include "calc/number_reading.h"
#include "calc/whole_numbers.h"
#include "core/norms_file.h"
#include "errors/explanations.h"
#include "errors/file_io.h"
#include "errors/run_time_error.h"
#include "output/labels.h"
#include "output/results_sheet.h"
#include "text/cp866.h"
#include "text/printable.h"

namespace vand {

namespace {

// An argument as a message quotes it: only its printable characters.
std::string Quoted(const std::string& word, bool russian) {
  const std::string shown = PrintableText(word);
  return russian ? "«" + shown + "»" : "'" + shown + "'";
}

// The value of a number argument: read as a prompt reads its answer, within the same
// limits, and the whole word a number, since a typo in a command line has nobody to see
// the number that was taken from it.
std::optional<float> NumberArgument(const std::string& word, const NumberLimits& limits) {
  if (!WholeAnswerIsNumber(word)) return std::nullopt;
  const std::optional<float> value = AnswerWithin(limits, word);
  if (value && *value == 0.0f) return 0.0f;  // "-0" is no concentration, as 0
  return value;
}

// A limit as the messages write it: 0.8, 300.
std::string LimitText(float limit) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, limit).ptr);
}

std::optional<int> IonArgument(std::string word) {
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (word == "k" || word == "1") return kIonPotassium;
  if (word == "na" || word == "2") return kIonSodium;
  if (word == "ca" || word == "3") return kIonCalcium;
  if (word == "mg" || word == "4") return kIonMagnesium;
  return std::nullopt;
}

std::string Utf8(std::string_view cp866) { return Cp866TextToUtf8(cp866); }

// A single-precision value as JSON writes it: the shortest decimal that reads back as
// that float, not the digits of its double.
double JsonNumber(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::strtod(std::string(text, end).c_str(), nullptr);
}

std::string Explanation(std::int16_t errorNumber, bool russian) {
  const ErrorExplanation* e = FindExplanation(errorNumber);
  if (e == nullptr) return (russian ? "ошибка " : "run-time error ") + std::to_string(errorNumber);
  std::string text = Utf8(russian ? e->russian : e->english);
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

std::variant<ConsultationInput, DoseArgumentError> ParseDoseArguments(const std::vector<std::string>& words,
                                                                      bool russian) {
  auto error = [](std::string message) { return DoseArgumentError{"vandorisema: " + message}; };
  if (words.size() < 4 || words.size() > 5) {
    return error(russian ? "для --dose нужны ВОЗРАСТ МАССА ЧАСЫ ИОН [КОНЦЕНТРАЦИЯ]"
                         : "--dose needs AGE MASS HOURS ION [CONC]");
  }
  ConsultationInput input;
  constexpr NumberLimits kAgeGroupLimits{.low = static_cast<float>(kFirstAgeGroup), .lowIncluded = true,
                                         .high = static_cast<float>(kAgeGroupCount), .wholeNumber = false};
  const auto age = NumberArgument(words[0], kAgeGroupLimits);
  if (!age || *age != FloorOf(*age)) {
    return error((russian ? "возрастная группа - целое число от " : "the age group is a whole number from ") +
                 LimitText(kAgeGroupLimits.low) + (russian ? " до " : " to ") + LimitText(kAgeGroupLimits.high) +
                 (russian ? ", а не " : ", not ") + Quoted(words[0], russian));
  }
  input.ageGroup = static_cast<int>(*age);
  const auto mass = NumberArgument(words[1], kBodyMassLimits);
  if (!mass) {
    return error((russian ? "масса тела - число больше " : "the body mass is a number above ") +
                 LimitText(kBodyMassLimits.low) + (russian ? " и не больше " : " and at most ") +
                 LimitText(kBodyMassLimits.high) + (russian ? " кг, а не " : " kg, not ") + Quoted(words[1], russian));
  }
  input.bodyMass = *mass;
  const auto hours = NumberArgument(words[2], kHoursLimits);
  if (!hours) {
    return error((russian ? "число часов - от " : "the hours are a number from ") + LimitText(kHoursLimits.low) +
                 (russian ? " до " : " to ") + LimitText(kHoursLimits.high) + (russian ? ", а не " : ", not ") +
                 Quoted(words[2], russian));
  }
  input.hours = *hours;
  const auto ion = IonArgument(words[3]);
  if (!ion) {
    return error((russian ? "неизвестный ион " : "unknown ion ") + Quoted(words[3], russian) +
                 (russian ? "; ион - K, Na, Ca, Mg или 1-4" : "; the ion is K, Na, Ca, Mg or 1-4"));
  }
  input.ion = *ion;
  if (words.size() == 5) {
    const auto conc = NumberArgument(words[4], kConcentrationLimits);
    if (!conc) {
      return error((russian ? "концентрация - число от " : "the concentration is a number from ") +
                   LimitText(kConcentrationLimits.low) + (russian ? " до " : " to ") +
                   LimitText(kConcentrationLimits.high) + (russian ? " ммоль/л, а не " : " mmol/l, not ") +
                   Quoted(words[4], russian));
    }
    input.concentration = *conc;
  }
  return input;
}

namespace {

// The answer for a consultation: the sheet and the cautions as UTF-8 text with LF line
// ends, or the JSON object and its line end.
std::string DoseText(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  std::string text;
  for (const char ch : Utf8(ResultsSheetText(norms, input, result)))
    if (ch != '\r') text += ch;
  for (const Caution& caution : CautionsFor(input, result)) text += Utf8(caution.text) + "\n";
  return text;
}

std::string DoseJson(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  nlohmann::ordered_json json;
  json["input"] = {{"ageGroup", input.ageGroup},
                   {"ageGroupLabel", Utf8(AgeGroupLabel(input.ageGroup))},
                   {"bodyMass", JsonNumber(input.bodyMass)},
                   {"hours", JsonNumber(input.hours)},
                   {"ion", input.ion},
                   {"ionName", Utf8(IonName(input.ion))},
                   {"concentration", JsonNumber(input.concentration)}};
  json["relativeRequirement"] = JsonNumber(norms.N(input.ion, input.ageGroup));
  json["A"] = JsonNumber(result.absoluteRequirement);
  json["D"] = JsonNumber(result.restOfDayRequirement);
  json["V"] = JsonNumber(result.restOfDayVolume);
  json["F"] = JsonNumber(result.deficit);
  json["T"] = JsonNumber(result.totalDose);
  json["cautions"] = nlohmann::ordered_json::array();
  for (const Caution& caution : CautionsFor(input, result)) {
    nlohmann::ordered_json numbers = nlohmann::ordered_json::object();
    for (const CautionNumber& n : caution.numbers) numbers[std::string(n.name)] = n.value;
    json["cautions"].push_back({{"id", caution.id},
                                {"rule", static_cast<int>(caution.rule)},
                                {"text", Utf8(caution.text)},
                                {"source", Utf8(caution.source)},
                                {"numbers", numbers}});
  }
  return json.dump(2) + "\n";
}

}  // namespace

DoseAnswer RunDoseCommand(const std::vector<std::string>& words, bool json, bool russian, const DataFiles& files) {
  const auto parsed = ParseDoseArguments(words, russian);
  if (const auto* wrong = std::get_if<DoseArgumentError>(&parsed)) return {2, {}, wrong->message + "\n"};
  const ConsultationInput& input = std::get<ConsultationInput>(parsed);
  NormsTable norms;
  DoseResult result;
  try {
    ReadNormsFile(files.PathOf(kNormsFileName), norms);
    result = ComputeDose(input, norms);
  } catch (const RunTimeError& failure) {
    return {1, {}, "vandorisema: " + std::string(kNormsFileName) + ": " + Explanation(failure.ErrorNumber(), russian) + "\n"};
  } catch (const std::overflow_error&) {
    return {1, {}, "vandorisema: " + std::string(kNormsFileName) + ": " + Explanation(6, russian) + "\n"};
  }
  return {0, json ? DoseJson(norms, input, result) : DoseText(norms, input, result), {}};
}

}  // namespace vand
