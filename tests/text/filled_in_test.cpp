#include "text/filled_in.h"

#include <gtest/gtest.h>

namespace vand {
namespace {

TEST(FilledIn, PlacesTakeTheirValuesInAnyOrder) {
  EXPECT_EQ(FilledIn("from {1} to {2}, not {3}", {"1", "24", "'25'"}), "from 1 to 24, not '25'");
  EXPECT_EQ(FilledIn("{2} before {1}", {"a", "b"}), "b before a");
  EXPECT_EQ(FilledIn("{1}{1}", {"x"}), "xx");
  // A value is never read as a pattern again.
  EXPECT_EQ(FilledIn("{1} and {2}", {"{2}", "y"}), "{2} and y");
  // A place without its value, and braces that are no place, stay as they are.
  EXPECT_EQ(FilledIn("{1} {2} {0} {x} {", {"only"}), "only {2} {0} {x} {");
}

}  // namespace
}  // namespace vand
