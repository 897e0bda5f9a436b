#pragma once
// The built-in texts of the age groups and the ions, as the lists, the results screen
// and the results sheet show them. They live here, below the dialogue, because the
// results screen and the sheet print them too.

#include <string_view>

namespace vand {

std::string_view AgeGroupLabel(int ageGroup);  // 1..14; at most 14 characters
std::string_view IonName(int ion);             // 1..4

}  // namespace vand
