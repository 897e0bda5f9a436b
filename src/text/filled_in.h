#pragma once
// A message with places for what it names: "{1}", "{2}" … in the text, so that a
// translation may put them in its own order.

#include <initializer_list>
#include <string>
#include <string_view>

namespace vand {

// The pattern with "{n}" replaced by the n-th value; a place without a value stays as it is.
std::string FilledIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace vand
