#pragma once
// The one moment between the last look at a save's target and its write, which each
// machine's file layer passes through; a test sets it with sys::SetBeforeWriteHook.

namespace vand::sys {

void RunBeforeWriteHook();

}  // namespace vand::sys
