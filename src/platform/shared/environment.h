#pragma once
// The program's environment variables, as the places that read them want them: an unset
// variable told apart from an empty one.

#include <optional>
#include <string>

namespace vand {

std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace vand
