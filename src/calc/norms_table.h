#pragma once
// The clinical norms of every age group: 5 rows by 14 age groups, read from the norms file.

#include <array>

namespace vand {

inline constexpr int kNormsRows = 5;
inline constexpr int kAgeGroupCount = 14;

struct NormsTable {
  // Every entry is 0 until the norms file has been read.
  std::array<std::array<float, kAgeGroupCount>, kNormsRows> entries{};

  // N(r, a): row r (1..5), age group a (1..14).
  float N(int row, int ageGroup) const { return entries[row - 1][ageGroup - 1]; }
  float& At(int row, int ageGroup) { return entries[row - 1][ageGroup - 1]; }
};

}  // namespace vand
