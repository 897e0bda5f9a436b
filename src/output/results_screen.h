#pragma once
// The results screen: the consultation's input and results in one framed box.

#include <string>
#include <vector>

#include "calc/cautions.h"
#include "calc/dose.h"
#include "calc/norms_table.h"
#include "ui/program_state.h"

namespace vand {

// The rows under the box hold four cautions; of more, the fourth row says how many more
// there are and that the sheet carries them all.
inline constexpr std::size_t kCautionRows = 4;

// The caution lines under the box, highest priority first (CP866, each at most
// kCautionWidth characters).
std::vector<std::string> CautionRowsText(const std::vector<Caution>& cautions);

// Draws the box over the main screen and waits for a key; the screen stays as drawn.
void ShowResults(ProgramState& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result);

}  // namespace vand
