#pragma once
// The norms file "baza.dat": 70 numbers filling the norms table row by row.

#include "calc/norms_table.h"
#include "calc/number_reading.h"
#include "ui/program_state.h"

namespace vand {

// Fills the table row by row from the reader. A file that ends early is error 62, a
// number beyond the range of single precision error 6; the entries read before the
// failure keep their values.
void ReadNormsTable(NormsItemReader& reader, NormsTable& table);

// A larger norms file is refused with error 88, as is one with an item longer than 4 KiB.
inline constexpr std::size_t kNormsFileLimit = 1 << 20;

void LoadNormsTable(ProgramState& m, NormsTable& table);

}  // namespace vand
