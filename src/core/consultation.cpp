#include "core/consultation.h"

#include "core/startup.h"

namespace vand {

void RunConsultation(Session& s) {
  // Until the dialogue's steps exist, the title screen leads straight to the way out.
  DrawClosingFigure(s.machine);
}

}  // namespace vand
