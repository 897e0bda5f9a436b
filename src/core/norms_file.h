#pragma once
// The norms file "baza.dat": 70 numbers filling the norms table row by row.

#include <string>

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

// The norms file at `path`, read within those limits: the one reader of both ways in, so
// that norms the screen refuses are refused everywhere.
void ReadNormsFile(const std::string& path, NormsTable& table);

// The norms file of the data places, at start-up.
void LoadNormsTable(ProgramState& m, NormsTable& table);

}  // namespace vand
