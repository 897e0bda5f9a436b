#pragma once
// The rows of the results, as the results screen and the results sheet both show them:
// one table of labels, pictures and units, so the two can never tell a different story.

#include <array>
#include <string_view>

#include "calc/dose.h"
#include "calc/norms_table.h"

namespace vand {

// The frame of the results: top, title, rule between the blocks, bottom (70 characters).
extern const std::string_view kResultsTop;
extern const std::string_view kResultsTitle;
extern const std::string_view kResultsRule;
extern const std::string_view kResultsBottom;

// The patient line: "║ Возpаст.гpуппа:" and the label, "Масса=" at column 35 and the
// mass, the hours after "Расчет на".
extern const std::string_view kAgeGroupLead;
inline constexpr int kMassLeadColumn = 35;
extern const std::string_view kMassLead;
inline constexpr const char* kMassPicture = "###.#";
extern const std::string_view kMassUnit;
inline constexpr const char* kHoursPicture = "##";
extern const std::string_view kHoursUnit;

// The ion line: the lead, the ion's name and ".", the right frame line at column 70.
extern const std::string_view kIonLead;
inline constexpr int kRightFrameColumn = 70;
extern const std::string_view kRightFrame;

// Every value row puts its unit at this column of the line.
inline constexpr int kUnitColumn = 52;

enum class ResultValue { Relative, Absolute, RestOfDay, SolutionLine, Volume, Concentration, Deficit, Total };

struct ResultRow {
  ResultValue value;
  std::string_view lead;     // up to the value, which follows at once
  const char* picture;       // the value's NumberPicture
  std::string_view unit;     // from kUnitColumn to the right frame line
  std::string_view unknown;  // the whole line when no concentration was entered; empty otherwise
};

// Lines 7 to 14 of the sheet, rows 10 to 17 of the screen; the solution line has only
// its value, the line of the ion's solution.
extern const std::array<ResultRow, 8> kResultRows;

// The number a row shows.
float ResultRowValue(ResultValue value, const NormsTable& norms, const ConsultationInput& input,
                     const DoseResult& result);

// A concentration counts as entered when it is not zero.
inline bool ConcentrationEntered(const ConsultationInput& input) { return input.concentration != 0.0f; }

}  // namespace vand
