// Where the norms and the help are looked for: the places computed from the environment,
// and the first place that holds the file.

#include "platform/data_places.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/data_lookup.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

using Dirs = std::vector<std::string>;
// An absent variable, as distinct from one set to the empty string; the table has rows for both.
constexpr auto kUnset = std::nullopt;

struct PlacesCase {
  const char* why;
  // Filled by position in the table: XDG_DATA_HOME, XDG_DATA_DIRS, HOME, then the path of the
  // running program.
  DataEnvironment env;
  Dirs expected;
};

// The list is split at colons and only absolute entries count: "share::/b:." gives "share", "",
// "/b" and ".", of which "/b" alone survives. The program's share is found by dropping its name
// and "bin": /opt/vand/bin/vandorisema leads to /opt/vand/share/vandorisema.
const PlacesCase kPlacesCases[] = {
    {"nothing set: the home default, then the system defaults",
     {kUnset, kUnset, "/home/d", kUnset},
     {"/home/d/.local/share/vandorisema", "/usr/local/share/vandorisema", "/usr/share/vandorisema"}},
    {"XDG_DATA_HOME over HOME, each of XDG_DATA_DIRS in order",
     {"/x/data", "/a:/b/", "/home/d", kUnset},
     {"/x/data/vandorisema", "/a/vandorisema", "/b/vandorisema"}},
    {"an empty XDG_DATA_HOME and an empty XDG_DATA_DIRS mean their defaults",
     {"", "", "/home/d", kUnset},
     {"/home/d/.local/share/vandorisema", "/usr/local/share/vandorisema", "/usr/share/vandorisema"}},
    {"no HOME: no user place",
     {kUnset, "/a", kUnset, kUnset},
     {"/a/vandorisema"}},
    {"relative paths would hang on the working directory again: left out",
     {"data", "share::/b:.", "home", kUnset},
     {"/b/vandorisema"}},
    {"a relative XDG_DATA_HOME falls back to HOME",
     {"rel", "/a", "/home/d", kUnset},
     {"/home/d/.local/share/vandorisema", "/a/vandorisema"}},
    {"installed under a prefix: its share comes last",
     {kUnset, "/a", kUnset, "/opt/vand/bin/vandorisema"},
     {"/a/vandorisema", "/opt/vand/share/vandorisema"}},
    {"installed in /usr: the place is named once",
     {kUnset, kUnset, kUnset, "/usr/bin/vandorisema"},
     {"/usr/local/share/vandorisema", "/usr/share/vandorisema"}},
    {"a program outside a bin directory (a build tree) has no share of its own",
     {kUnset, "/a", kUnset, "/src/build/vandorisema"},
     {"/a/vandorisema"}},
    {"a program in /bin",
     {kUnset, "/a", kUnset, "/bin/vandorisema"},
     {"/a/vandorisema", "/share/vandorisema"}},
};

TEST(DataPlaces, DirectoriesInOrder) {
  // Whole vectors are compared, so a wrong order, a repeated place or an extra one fails the row.
  for (const PlacesCase& c : kPlacesCases) EXPECT_EQ(DataDirectories(c.env), c.expected) << c.why;
}

TEST(DataPlaces, TheWorkingDirectoryComesFirst) {
  // The first candidate is the bare name, not "./baza.dat", and the root directory must not yield
  // "//baza.dat".
  EXPECT_EQ(DataFileCandidates("baza.dat", {"/a/vandorisema", "/"}),
            (Dirs{"baza.dat", "/a/vandorisema/baza.dat", "/baza.dat"}));
  EXPECT_EQ(DataFileCandidates("valthelp.dat", {}), (Dirs{"valthelp.dat"}));
}

namespace fs = std::filesystem;

struct DataLookup : ::testing::Test {
  DataLookup() {
    fs::create_directories(places / "user");
    fs::create_directories(places / "site");
    fs::create_directories(places / "system");
    fs::create_directories(work.Path());
    files.directories = {(places / "user").string(), (places / "site").string(), (places / "system").string()};
  }
  // The temporary stream is closed at the end of the statement, so the file is complete on return.
  // A failed open goes unreported, so the parent directory must exist.
  static void Put(const fs::path& path) { std::ofstream(path) << "1\n"; }
  test::TempDir places;
  test::TempDir work;
  // Must stay below `work`: members are initialised in declaration order, and this one takes its
  // path.
  test::CurrentDirectory here{work.Path()};
  DataFiles files;
};

TEST_F(DataLookup, TheFirstPlaceHoldingTheFileWins) {
  Put(places / "site" / "baza.dat");
  Put(places / "system" / "baza.dat");
  EXPECT_EQ(files.PathOf("baza.dat"), (places / "site" / "baza.dat").string());
  // Files are added from the lowest priority up while the same `files` object is asked again, so
  // an answer remembered from an earlier call would fail here.
  Put(places / "user" / "baza.dat");
  EXPECT_EQ(files.PathOf("baza.dat"), (places / "user" / "baza.dat").string());
  Put(work / "baza.dat");
  EXPECT_EQ(files.PathOf("baza.dat"), "baza.dat");
}

TEST_F(DataLookup, PlacesThatCannotHoldTheFileArePassedOver) {
  fs::create_directory(places / "user" / "baza.dat");  // a directory of that name
  // Works because "site" is still empty, and must precede Put, which cannot open a directory for
  // writing.
  fs::remove(places / "site");
  Put(places / "site");  // a data directory that is a file
  Put(places / "system" / "baza.dat");
  EXPECT_EQ(files.PathOf("baza.dat"), (places / "system" / "baza.dat").string());
}

TEST_F(DataLookup, NowhereLeavesThePlainNameForTheNotFoundExplanation) {
  EXPECT_EQ(files.PathOf("valthelp.dat"), "valthelp.dat");
  // With no data directories at all the result is the same plain name.
  EXPECT_EQ(DataFiles{}.PathOf("valthelp.dat"), "valthelp.dat");
}

TEST_F(DataLookup, AnythingOfThatNameInTheWorkingDirectoryIsUsedAndItsFailureExplained) {
  Put(places / "user" / "baza.dat");
  // Unlike in a data directory, where a directory of that name is skipped, here it wins even over
  // the regular file in "user".
  fs::create_directory(work / "baza.dat");
  EXPECT_EQ(files.PathOf("baza.dat"), "baza.dat");
}

}  // namespace
}  // namespace vand
