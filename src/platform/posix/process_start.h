#pragma once
// What the program puts right for itself before anything else, whatever its parent
// handed down.

namespace vand::process_start {

// The signals as the program relies on them, whatever the parent left: SIGCHLD at its
// default, so that the end of lp can be waited for; SIGPIPE ignored, since every write of
// the program looks at its result (what it starts gets the default back); no signal
// blocked, so that a stop always arrives. And no core file: the program's memory holds
// the patient's numbers, which a crash must not leave on disk.
void Prepare();

}  // namespace vand::process_start
