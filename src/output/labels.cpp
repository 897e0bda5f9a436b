/*
 * Turns one-based age group and ion numbers into fixed CP866 texts, as views of static tables that
 * callers need not keep alive.
 */
#include "output/labels.h"

#include <array>

#include "text/cp866.h"

namespace vand {

std::string_view AgeGroupLabel(int ageGroup) {
  static constexpr std::array<std::string_view, 14> kLabels = {
      "0-3 суток"_cp,   "4-5 суток"_cp,      "6-9 суток"_cp, "10-14 суток"_cp, "1-3 месяца"_cp,
      "4-9 месяцев"_cp, "10 мес.-2 года"_cp, "3-4 года"_cp,  "5-6 лет"_cp,     "7-8 лет"_cp,
      "9-12 лет"_cp,    "13 лет"_cp,         "14 лет"_cp,    "15 лет и более"_cp};
  // Group 7 reads index 6; group 0 wraps to a huge index, and at() throws std::out_of_range, which
  // RunProgram does not catch.
  return kLabels.at(static_cast<std::size_t>(ageGroup - 1));
}

std::string_view IonName(int ion) {
  // Sodium is spelled with a Latin "p".
  static constexpr std::array<std::string_view, 4> kNames = {"Калий"_cp, "Натpий"_cp, "Кальций"_cp, "Магний"_cp};
  return kNames.at(static_cast<std::size_t>(ion - 1));
}

}  // namespace vand
