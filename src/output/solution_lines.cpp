/*
 * Looks up a fixed line by the ion's number: ion 1 takes entry 0, ion 4 entry 3.
 */
#include "output/solution_lines.h"

#include <array>

#include "text/cp866.h"

namespace vand {

std::string_view SolutionLine(int ion) {
  static constexpr std::array<std::string_view, 4> kLines = {
      "║  Пpименяемый pаствоp электpолита        : 7.5% p-p хлоpида калия.  ║"_cp,
      "║  Пpименяемый pаствоp электpолита        : 10% p-p хлоpида натpия.  ║"_cp,
      "║  Пpименяемый pаствоp электpолита        : 10% p-p хлоpида кальция. ║"_cp,
      "║  Пpименяемый pаствоp электpолита        : 25% p-p сульфата магния. ║"_cp,
  };
  // at() throws std::out_of_range for any other ion; 0 becomes a huge index and throws too.
  return kLines.at(static_cast<std::size_t>(ion - 1));
}

}  // namespace vand
