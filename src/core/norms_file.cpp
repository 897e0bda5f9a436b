#include "core/norms_file.h"

#include <cmath>
#include <limits>

#include "errors/file_io.h"
#include "errors/run_time_error.h"

namespace vand {

void ReadNormsTable(NormsItemReader& reader, NormsTable& table) {
  for (int row = 1; row <= kNormsRows; ++row)
    for (int age = 1; age <= kAgeGroupCount; ++age) {
      const std::optional<double> value = reader.NextItem();
      if (!value) throw RunTimeError(62);
      if (std::fabs(*value) > std::numeric_limits<float>::max()) throw RunTimeError(6);
      table.At(row, age) = static_cast<float>(*value);
    }
}

void LoadNormsTable(Machine& m, NormsTable& table) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  InputFile file(m.dataFiles.PathOf(kNormsFileName));
  NormsItemReader reader([&file] { return file.ReadByte(); });
  ReadNormsTable(reader, table);
}

}  // namespace vand
