#pragma once
// The norms file "baza.dat": 70 numbers filling the norms table row by row.

#include "calc/norms_table.h"
#include "calc/number_reading.h"
#include "errors/file_io.h"
#include "ui/program_state.h"

namespace vand {


// Fills the table row by row from the reader. A file that ends early is error 62, a
// number beyond the range of single precision error 6; the entries read before the
// failure keep their values.
void ReadNormsTable(NormsItemReader& reader, NormsTable& table);

// Bounds of a norms file: larger files, or longer items, are refused with error 88.
inline constexpr std::size_t kNormsFileLimit = 1 << 20;
inline constexpr std::size_t kNormsItemLimit = 4 << 10;

void LoadNormsTable(ProgramState& m, NormsTable& table);

}  // namespace vand
