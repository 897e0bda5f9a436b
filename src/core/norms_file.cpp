#include "core/norms_file.h"

#include <cmath>
#include <limits>

#include "errors/file_io.h"
#include "errors/run_time_error.h"

namespace vand {

namespace {

constexpr std::size_t kNormsItemLimit = 4 << 10;

// A file that is no norms file leaves every norm 0, as a missing one does.
[[noreturn]] void RefuseNormsFile(NormsTable& table) {
  table = NormsTable{};
  throw RunTimeError(88);  // "Database needs repair"
}

}  // namespace

void ReadNormsTable(NormsItemReader& reader, NormsTable& table) {
  for (int row = 1; row <= kNormsRows; ++row)
    for (int age = 1; age <= kAgeGroupCount; ++age) {
      const std::optional<double> value = reader.NextItem();
      if (!value) throw RunTimeError(62);
      if (std::fabs(*value) > std::numeric_limits<float>::max()) throw RunTimeError(6);
      table.At(row, age) = static_cast<float>(*value);
    }
}

void ReadNormsFile(const std::string& path, NormsTable& table) {
  InputFile file(path);
  // Seventy numbers take a few hundred bytes: a file of megabytes, or an item of
  // kilobytes, is no norms file, and reading it through would keep the title waiting.
  if (file.Size() > static_cast<long long>(kNormsFileLimit)) RefuseNormsFile(table);
  std::size_t bytesRead = 0, itemLength = 0;
  NormsItemReader reader([&] {
    const int c = file.ReadByte();
    if (c < 0) return c;
    itemLength = (c == ',' || c == ' ' || c == '\r') ? 0 : itemLength + 1;
    if (++bytesRead > kNormsFileLimit || itemLength > kNormsItemLimit) RefuseNormsFile(table);
    return c;
  });
  ReadNormsTable(reader, table);
}

void LoadNormsTable(ProgramState& m, NormsTable& table) {
  ErrorLineMark mark(m.errorLine, error_line::kStartUp);
  ReadNormsFile(m.dataFiles.PathOf(kNormsFileName), table);
}

}  // namespace vand
