#pragma once
// The results sheet: the results of one consultation as 15 lines of CP866 text with
// CR LF line ends, printed and saved byte for byte the same.

#include <string>

#include "calc/dose.h"
#include "calc/norms_table.h"

namespace vand {

std::string ResultsSheetText(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result);

}  // namespace vand
