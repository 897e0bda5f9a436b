// The norms file over arbitrary bytes: the load fills the table from its first entry on
// and stops at the first failure, which can only be a file ending early (62) or a number
// beyond single precision (6); every entry it fills is finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/norms_file.h"
#include "errors/run_time_error.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vand;
  std::size_t next = 0;
  NormsItemReader reader([&] { return next < size ? static_cast<int>(data[next++]) : -1; });

  // NaN marks an entry the load has not reached: no number of the file reads as NaN.
  NormsTable table;
  for (auto& row : table.entries) row.fill(std::numeric_limits<float>::quiet_NaN());

  int failure = 0;
  try {
    ReadNormsTable(reader, table);
  } catch (const RunTimeError& e) {
    failure = e.ErrorNumber();
  }
  FUZZ_CHECK(failure == 0 || failure == 6 || failure == 62);

  int filled = 0;
  bool gap = false;
  for (int row = 1; row <= kNormsRows; ++row)
    for (int age = 1; age <= kAgeGroupCount; ++age) {
      const float v = table.N(row, age);
      if (std::isnan(v)) {
        gap = true;
      } else {
        FUZZ_CHECK(!gap);  // filled row by row without a hole
        FUZZ_CHECK(std::isfinite(v));
        ++filled;
      }
    }
  // A complete table exactly when the load succeeded.
  FUZZ_CHECK((filled == kNormsRows * kAgeGroupCount) == (failure == 0));
  FUZZ_CHECK(next <= size);
  return 0;
}
