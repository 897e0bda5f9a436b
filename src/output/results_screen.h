#pragma once
// The results screen: the consultation's input and results in one framed box.

#include "calc/dose.h"
#include "calc/norms_table.h"
#include "ui/program_state.h"

namespace vand {

// Draws the box over the main screen and waits for a key; the screen stays as drawn.
void ShowResults(ProgramState& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result);

}  // namespace vand
