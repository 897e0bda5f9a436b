#pragma once
// The line that names the standard solution of each ion, shared by the results screen
// and the results sheet.

#include <string_view>

namespace vand {

// "║  Пpименяемый pаствоp электpолита        : ... ║" for the ion (1..4), 70 characters.
std::string_view SolutionLine(int ion);

}  // namespace vand
