#pragma once
// The consultation dialogue: from the age group to the results and on with the next ion.

#include "core/session.h"

namespace vand {

// Returns when the user leaves the program, after the closing drawing.
void RunConsultation(Session& s);

}  // namespace vand
