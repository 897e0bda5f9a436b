#include "core/norms_file.h"

#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "errors/file_io.h"
#include "errors/run_time_error.h"

namespace vand {

int NormsItemReader::Peek() {
  if (peeked_ == -2) peeked_ = next_();
  return peeked_;
}

int NormsItemReader::Take() {
  const int c = Peek();
  peeked_ = -2;
  return c;
}

std::optional<double> NormsItemReader::NextItem() {
  while (Peek() == ' ') Take();
  if (Peek() < 0) return std::nullopt;
  NumberScanner number;
  bool inNumber = true;
  for (;;) {
    const int c = Peek();
    if (c < 0) break;
    if (c == ',') {
      Take();
      break;
    }
    if (c == '\r') {
      Take();
      if (Peek() == '\n') Take();
      break;
    }
    if (c == ' ') {
      // The blanks, and a comma or line end after them, are one separator.
      while (Peek() == ' ') Take();
      if (Peek() == ',') {
        Take();
      } else if (Peek() == '\r') {
        Take();
        if (Peek() == '\n') Take();
      }
      break;
    }
    Take();
    if (inNumber) inNumber = number.Feed(static_cast<char>(c));
  }
  return number.Value();
}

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
