// The calculator over arbitrary keys. Input: a flags byte, then the keys. It runs until
// Esc closes it or the keys run out; a result beyond the range of double ends it with
// run-time error 6. Whatever happens, it writes only into its window and shadow, rows
// 20 to 24 from column 50, where a result too wide for the display runs on to the end
// of row 22.

#include <cstddef>
#include <cstdint>

#include "accessories/calculator.h"
#include "errors/run_time_error.h"
#include "scripted_terminal.h"
#include "ui/keys.h"
#include "ui/program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vand;
  using namespace vand::fuzz;
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  ScriptedTerminal term(DecodeKeys(data + 1, size - 1));
  VirtualClock clock;
  ProgramState m(term, clock);
  FillPattern(m.console);
  // Opened from a list step (bare markers) or a prompt step (markers with Enter), or
  // with function keys that carry no string at all.
  if (flags & 1) SetKeyMarkers(m.console, (flags & 2) != 0);
  const Pages before = Snapshot(m.console);

  try {
    RunCalculator(m);
  } catch (const ScriptEnded&) {
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(e.ErrorNumber() == 6);
  }

  FUZZ_CHECK(UntouchedOutside(m.console.Page(0), before[0], {Area{20, 50, 24, kColumns}}));
  for (int p = 1; p < kPageCount; ++p) FUZZ_CHECK(SamePage(m.console.Page(p), before[p]));
  return 0;
}
