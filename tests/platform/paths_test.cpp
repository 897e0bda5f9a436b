// The parts of a path: what the file layer replaces and where the data places point.

#include "platform/shared/paths.h"

#include <gtest/gtest.h>

namespace vand {
namespace {

struct PartsCase {
  const char* path;
  const char* directory;
  const char* base;
};

TEST(Paths, DirectoryAndBase) {
  const PartsCase cases[] = {
      {"name", ".", "name"},          // a bare name is in the working directory
      {"/name", "/", "name"},         // in the root
      {"a/b/name", "a/b", "name"},
      {"dir/", "dir", ""},            // names a directory: no file name to write
      {"/", "/", ""},
  };
  for (const PartsCase& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(BaseOf(c.path), c.base) << c.path;
  }
}

TEST(Paths, JoinSpellsOnePlaceOneWay) {
  EXPECT_EQ(JoinPath(".", "name"), "name");
  EXPECT_EQ(JoinPath("", "name"), "name");
  EXPECT_EQ(JoinPath("/", "name"), "/name");
  EXPECT_EQ(JoinPath("/usr/share", "v"), "/usr/share/v");
  EXPECT_EQ(JoinPath("/usr/share//", "v"), "/usr/share/v");
  EXPECT_EQ(JoinPath("a", "../b"), "a/../b");
}

TEST(Paths, TrailingSlashesGoButTheRootStays) {
  EXPECT_EQ(WithoutTrailingSlashes("/a/b//"), "/a/b");
  EXPECT_EQ(WithoutTrailingSlashes("//"), "/");
  EXPECT_EQ(WithoutTrailingSlashes("a"), "a");
}

}  // namespace
}  // namespace vand
