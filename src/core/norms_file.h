#pragma once
// The norms file "baza.dat": 70 numbers filling the norms table row by row.

#include <functional>
#include <optional>
#include <string>

#include "calc/norms_table.h"
#include "ui/machine.h"

namespace vand {

inline constexpr const char* kNormsFileName = "baza.dat";

// Splits the file into items: an item ends at a comma, at blanks or at a line end
// (CR with its LF); blanks after an item belong to the separator that follows it, and an
// empty item counts as 0.
class NormsItemReader {
 public:
  // nextByte gives the next byte 0..255, or -1 at the end of the file.
  explicit NormsItemReader(std::function<int()> nextByte) : next_(std::move(nextByte)) {}
  // The value of the next item, or nullopt when the file ends before it.
  std::optional<double> NextItem();

 private:
  int Peek();
  int Take();
  std::function<int()> next_;
  int peeked_ = -2;
};

// Fills the table row by row from the reader. A file that ends early is error 62, a
// number beyond the range of single precision error 6; the entries read before the
// failure keep their values.
void ReadNormsTable(NormsItemReader& reader, NormsTable& table);

void LoadNormsTable(Machine& m, NormsTable& table);

}  // namespace vand
