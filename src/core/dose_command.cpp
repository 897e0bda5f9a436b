#include "core/dose_command.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <new>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "calc/decimal_chars.h"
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
#include "output/result_rows.h"
#include "output/results_sheet.h"
#include "output/solution_lines.h"
#include "platform/messages.h"
#include "text/cp866.h"
#include "text/filled_in.h"
#include "text/printable.h"

namespace vand {

namespace {

// An argument as a message quotes it: only its printable characters, in the quotes of
// the message's language.
std::string Quoted(const std::string& word) {
  return FilledIn(Translated("'{1}'"), {PrintableText(word)});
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
  return std::string(text, ShortestChars(text, text + sizeof text, limit).ptr);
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

std::string Explanation(std::int16_t errorNumber) {
  const ErrorExplanation* e = FindExplanation(errorNumber);
  if (e == nullptr) return FilledIn(Translated("run-time error {1}"), {std::to_string(errorNumber)});
  std::string text = Utf8(MessagesInRussian() ? e->russian : e->english);
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

std::variant<ConsultationInput, DoseArgumentError> ParseDoseArguments(const std::vector<std::string>& words) {
  auto error = [](std::string message) { return DoseArgumentError{"vandorisema: " + message}; };
  if (words.size() < 4 || words.size() > 5) return error(Translated("--dose needs AGE MASS HOURS ION [CONC]"));
  ConsultationInput input;
  constexpr NumberLimits kAgeGroupLimits{.low = static_cast<float>(kFirstAgeGroup), .lowIncluded = true,
                                         .high = static_cast<float>(kAgeGroupCount), .wholeNumber = false};
  const auto age = NumberArgument(words[0], kAgeGroupLimits);
  if (!age || *age != FloorOf(*age)) {
    return error(FilledIn(Translated("the age group is a whole number from {1} to {2}, not {3}"),
                          {LimitText(kAgeGroupLimits.low), LimitText(kAgeGroupLimits.high), Quoted(words[0])}));
  }
  input.ageGroup = static_cast<int>(*age);
  const auto mass = NumberArgument(words[1], kBodyMassLimits);
  if (!mass) {
    return error(FilledIn(Translated("the body mass is a number above {1} and at most {2} kg, not {3}"),
                          {LimitText(kBodyMassLimits.low), LimitText(kBodyMassLimits.high), Quoted(words[1])}));
  }
  input.bodyMass = *mass;
  const auto hours = NumberArgument(words[2], kHoursLimits);
  if (!hours) {
    return error(FilledIn(Translated("the hours are a number from {1} to {2}, not {3}"),
                          {LimitText(kHoursLimits.low), LimitText(kHoursLimits.high), Quoted(words[2])}));
  }
  input.hours = *hours;
  const auto ion = IonArgument(words[3]);
  if (!ion) return error(FilledIn(Translated("unknown ion {1}; the ion is K, Na, Ca, Mg or 1-4"), {Quoted(words[3])}));
  input.ion = *ion;
  if (words.size() == 5) {
    const auto conc = NumberArgument(words[4], kConcentrationLimits);
    if (!conc) {
      return error(FilledIn(Translated("the concentration is a number from {1} to {2} mmol/l, not {3}"),
                            {LimitText(kConcentrationLimits.low), LimitText(kConcentrationLimits.high),
                             Quoted(words[4])}));
    }
    input.concentration = *conc;
  }
  return input;
}

namespace {

// The answer for a consultation: the sheet with its cautions as UTF-8 text with LF line
// ends, or the JSON object and its line end.
std::string DoseText(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  std::string text;
  for (const char ch : Utf8(ResultsSheetWithCautions(norms, input, result)))
    if (ch != '\r') text += ch;
  return text;
}

// The version of the JSON object's shape; a script can tell the shapes apart by it.
constexpr int kDoseJsonFormat = 2;

using Json = nlohmann::ordered_json;

// Every number of the calculation is a float: the JSON gives the shortest decimal that
// reads back as that float ("0.8", not the digits of its double); one that is not finite
// is null.
void AppendNumber(std::string& out, double value) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) {
    out += "null";
    return;
  }
  char text[32];
  out.append(text, ShortestChars(text, text + sizeof text, stored).ptr);
}

// The object laid out as dump(2) lays it out, with the numbers as above.
void AppendJson(std::string& out, const Json& value, int indent) {
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    for (auto item = value.begin(); item != value.end(); ++item) {
      if (item != value.begin()) out += ",\n";
      out += inner + Json(item.key()).dump() + ": ";
      AppendJson(out, item.value(), indent + 2);
    }
    out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "}";
  } else if (value.is_array() && !value.empty()) {
    out += "[\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ",\n";
      out += inner;
      AppendJson(out, value[i], indent + 2);
    }
    out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
  } else if (value.is_number_float()) {
    AppendNumber(out, value.get<double>());
  } else {
    out += value.dump();
  }
}

// The screen spells the Cyrillic "р" of some words with the Latin "p", which its font
// draws alike. A name for a script is spelled properly: in a text whose only Latin
// letter is "p" and that has Cyrillic letters, every "p" is the Cyrillic one.
std::string ProperCyrillic(std::string_view cp866) {
  bool cyrillic = false;
  for (const char ch : cp866) {
    const auto code = static_cast<unsigned char>(ch);
    if (((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) && code != 'p') return std::string(cp866);
    cyrillic = cyrillic || (code >= 0x80 && code <= 0xAF) || (code >= 0xE0 && code <= 0xF1);
  }
  std::string text(cp866);
  if (cyrillic)
    for (char& ch : text)
      if (ch == 'p') ch = "р"_cp[0];
  return text;
}

// The name of the ion's solution as the sheet's solution line gives it, without its
// lead, its full stop and its frame.
std::string SolutionName(int ion) {
  const std::string_view line = SolutionLine(ion);
  const std::size_t from = line.find(": ") + 2;
  return Utf8(ProperCyrillic(line.substr(from, line.rfind('.') - from)));
}

// One number of the results: the letter the sheet's help gives it, its value, its unit
// and what it is.
Json ResultNumber(std::string_view letter, std::optional<float> value, std::string_view unit,
                  std::string_view meaning) {
  Json number;
  number["letter"] = letter;
  number["value"] = value ? Json(static_cast<double>(*value)) : Json(nullptr);
  number["unit"] = unit;
  number["meaning"] = meaning;
  return number;
}

std::string DoseJson(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result) {
  static constexpr std::string_view kIonSymbols[kIonCount] = {"K", "Na", "Ca", "Mg"};
  const bool entered = ConcentrationEntered(input);
  const auto known = [entered](float value) { return entered ? std::optional<float>(value) : std::nullopt; };
  Json json;
  json["formatVersion"] = kDoseJsonFormat;
  json["input"] = {{"ageGroup", input.ageGroup},
                   {"ageGroupLabel", Utf8(ProperCyrillic(AgeGroupLabel(input.ageGroup)))},
                   {"bodyMass", static_cast<double>(input.bodyMass)},
                   {"hours", static_cast<double>(input.hours)},
                   {"ion", input.ion},
                   {"ionSymbol", kIonSymbols[input.ion - 1]},
                   {"ionName", Utf8(ProperCyrillic(IonName(input.ion)))},
                   {"concentration", known(input.concentration) ? Json(static_cast<double>(input.concentration))
                                                                : Json(nullptr)}};
  json["solution"] = {{"name", SolutionName(input.ion)},
                      {"mmolPerMl", static_cast<double>(IonConstantsOf(input.ion).amountPerMl)}};
  json["results"] = {
      {"relativeRequirement",
       ResultNumber("N", norms.N(input.ion, input.ageGroup), "mmol/kg/day",
                    "daily physiological requirement per kg of body mass, from the norms file")},
      {"absoluteRequirement",
       ResultNumber("A", result.absoluteRequirement, "mmol/day", "daily physiological requirement: N times the body mass")},
      {"restOfDayRequirement", ResultNumber("D", result.restOfDayRequirement, "mmol",
                                            "physiological requirement for the hours to be covered: A times hours / 24")},
      {"restOfDayVolume", ResultNumber("V", result.restOfDayVolume, "ml",
                                       "that requirement as the volume of the solution: D / mmolPerMl")},
      {"deficit", ResultNumber("F", known(result.deficit), "ml",
                               "volume of the solution that brings the plasma level to the program's reference "
                               "level, negative above it; null when no concentration was given")},
      {"totalDose", ResultNumber("T", result.totalDose, "ml", "volume of the solution to give over the hours: V + F")}};
  json["cautions"] = Json::array();
  for (const Caution& caution : CautionsFor(input, result)) {
    Json numbers = Json::object();
    for (const CautionNumber& n : caution.numbers) numbers[std::string(n.name)] = n.value;
    json["cautions"].push_back({{"id", caution.id},
                                {"level", LevelName(caution.level)},
                                {"text", Utf8(caution.text)},
                                {"numbers", numbers},
                                {"source", Utf8(caution.source)}});
  }
  std::string out;
  AppendJson(out, json, 0);
  return out + "\n";
}

}  // namespace

DoseAnswer RunDoseCommand(const std::vector<std::string>& words, bool json, const DataFiles& files) {
  const auto parsed = ParseDoseArguments(words);
  if (const auto* wrong = std::get_if<DoseArgumentError>(&parsed)) return {2, {}, wrong->message + "\n"};
  const ConsultationInput& input = std::get<ConsultationInput>(parsed);
  NormsTable norms;
  DoseResult result;
  try {
    ReadNormsFile(files.PathOf(kNormsFileName), norms);
    result = ComputeDose(input, norms);
  } catch (const RunTimeError& failure) {
    return {1, {}, "vandorisema: " + std::string(kNormsFileName) + ": " + Explanation(failure.ErrorNumber()) + "\n"};
  } catch (const std::overflow_error&) {
    return {1, {}, "vandorisema: " + std::string(kNormsFileName) + ": " + Explanation(6) + "\n"};
  }
  return {0, json ? DoseJson(norms, input, result) : DoseText(norms, input, result), {}};
}

}  // namespace vand
