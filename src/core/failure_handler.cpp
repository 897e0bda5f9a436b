#include "core/failure_handler.h"

namespace vand {

std::optional<std::string> HandleRunTimeError(Machine& m, const RunTimeError& failure) {
  // Until the explanation box exists every failure ends the run with its number.
  return "run-time error " + std::to_string(failure.ErrorNumber()) + " at " + std::to_string(m.errorLine.Current());
}

}  // namespace vand
