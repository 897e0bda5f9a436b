#pragma once
// The sheet a consultation gives, for the tests that read it back from a file or a
// printer: its framed lines computed from the shipped norms as the program computes them,
// a caution block in the sheet's own encoding, and the keys that type the consultation.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/dose.h"
#include "core/norms_file.h"
#include "output/results_sheet.h"
#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "text/cp866.h"

namespace vand::test {

// The framed lines (CP866, CR LF) of the consultation with the norms of data/baza.dat.
inline std::string FrameOf(const ConsultationInput& input) {
  const std::string bytes = ExistingFileBytes(std::filesystem::path(VAND_SOURCE_DIR) / "data/baza.dat");
  std::size_t at = 0;
  NormsItemReader reader([&] { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
  NormsTable norms;
  ReadNormsTable(reader, norms);
  return ResultsSheetText(norms, input, ComputeDose(input, norms));
}

// Lines given in UTF-8, each with CR LF: in CP866, or in UTF-8 as lp is given them.
inline std::string LinesOf(const std::vector<std::string>& lines, bool utf8) {
  std::string text;
  for (const std::string& line : lines) text += (utf8 ? line : Utf8ToCp866(line).value()) + "\r\n";
  return text;
}

// A number as the prompts take it: "70", "0.5".
inline std::string Typed(float value) {
  if (value == 0.0f) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The keys of the consultation, age group 14 (the last of the age list) whatever the input says.
inline ConsultationKeys KeysOf(const ConsultationInput& in) {
  ConsultationKeys keys;
  keys.mass = Typed(in.bodyMass);
  keys.hours = Typed(in.hours);
  keys.ionMoves.assign(static_cast<std::size_t>(in.ion - 1), Key::Down);
  keys.concentration = Typed(in.concentration);
  keys.fileName = "sheet.txt";
  return keys;
}

}  // namespace vand::test
