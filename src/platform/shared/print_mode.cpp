#include "platform/shared/environment.h"
#include "platform/printer.h"

namespace vand {

PrintMode PrintModeFromEnvironment() {
  return EnvironmentValue("VANDORISEMA_PRINT") == "raw" ? PrintMode::Raw : PrintMode::Text;
}

}  // namespace vand
