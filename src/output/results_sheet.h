#pragma once
// The results sheet: the results of one consultation as 15 lines of CP866 text with
// CR LF line ends, and under them the cautions that hold; printed and saved byte for
// byte the same.

#include <string>
#include <vector>

#include "calc/cautions.h"
#include "calc/dose.h"
#include "calc/norms_table.h"

namespace vand {

// The framed lines alone (15, or more where a wide value pushes its unit on).
std::string ResultsSheetText(const NormsTable& norms, const ConsultationInput& input, const DoseResult& result);

// The block under the frame: "ОСТОРОЖНО:" and a line for each caution, in their order;
// empty when there is none.
std::string CautionBlockText(const std::vector<Caution>& cautions);

// The sheet as it goes to the printer, to a file and to the command line: the framed
// lines and the cautions of the consultation under them. A dose never leaves the
// program without its warning.
std::string ResultsSheetWithCautions(const NormsTable& norms, const ConsultationInput& input,
                                     const DoseResult& result);

}  // namespace vand
