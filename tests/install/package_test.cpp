// The Debian packages: `make package` builds them with dpkg-buildpackage, lintian finds
// nothing to report on the .changes beyond the justified override, the program's package
// holds the installed files under /usr with its relations, and a second build from a
// copy of the tree elsewhere, under another time zone, locale and umask, gives the same
// bytes. The one slow test of the suite (two builds of its own and a lintian run), so
// everything about the package is checked here, once.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

#include "install/run_command.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

namespace fs = std::filesystem;

// The package build is a make of its own, not a part of the make that runs the tests.
CommandResult MakePackage(const fs::path& out, const std::string& environment) {
  return RunCommand(environment + " env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C " + Quoted(VAND_SOURCE_DIR) +
                    " package JOBS=3 PACKAGE_BUILD_DIR=" + Quoted(out.string()));
}

TEST(Package, BuiltCleanCompleteAndReproducible) {
  if (VAND_SANITIZED) GTEST_SKIP() << "the package is made from the plain build";
  TempDir dirs;
  const fs::path first = dirs / "first";
  const fs::path second = dirs / "a-second-tree-somewhere-else";
  auto firstBuild = std::async(std::launch::async, [&] { return MakePackage(first, "TZ=UTC LC_ALL=C.UTF-8"); });
  auto secondBuild = std::async(std::launch::async, [&] {
    return MakePackage(second, "umask 002; TZ=Asia/Vladivostok LC_ALL=C LANG=C");
  });
  const CommandResult made = firstBuild.get();
  const CommandResult madeAgain = secondBuild.get();
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  ASSERT_EQ(madeAgain.status, 0) << madeAgain.out << madeAgain.err;

  const std::string program = "vandorisema_" VAND_PROJECT_VERSION "_amd64.deb";
  const std::string symbols = "vandorisema-dbgsym_" VAND_PROJECT_VERSION "_amd64.deb";
  const std::string changes = "vandorisema_" VAND_PROJECT_VERSION "_amd64.changes";
  for (const std::string& file : {program, symbols, changes})
    ASSERT_TRUE(fs::is_regular_file(first / file)) << file << "\n" << made.out;

  for (const std::string& file : {program, symbols}) {
    const std::string bytes = ExistingFileBytes(first / file);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == ExistingFileBytes(second / file)) << file << " differs between the two builds";
  }

  // Every tag, pedantic ones too; only the overridden one is let through.
  const CommandResult lintian =
      RunCommand("lintian --pedantic --fail-on error,warning,pedantic " + Quoted((first / changes).string()));
  EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
  for (const char* level : {"E: ", "W: ", "P: "}) EXPECT_EQ(lintian.out.find(level), std::string::npos) << lintian.out;

  const std::string deb = Quoted((first / program).string());
  const CommandResult contents = RunCommand("dpkg-deb --contents " + deb);
  ASSERT_EQ(contents.status, 0) << contents.err;
  for (const char* file :
       {"./usr/bin/vandorisema", "./usr/share/vandorisema/baza.dat", "./usr/share/vandorisema/valthelp.dat",
        "./usr/share/vandorisema/dose.schema.json", "./usr/share/man/man1/vandorisema.1.gz",
        "./usr/share/man/ru/man1/vandorisema.1.gz",
        "./usr/share/applications/vandorisema.desktop", "./usr/share/icons/hicolor/scalable/apps/vandorisema.svg",
        "./usr/share/metainfo/org.example.vandorisema.metainfo.xml", "./usr/share/doc/vandorisema/copyright",
        "./usr/share/doc/vandorisema/changelog.gz", "./usr/share/lintian/overrides/vandorisema"})
    EXPECT_NE(contents.out.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents.out;
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    const std::string png = std::string("./usr/share/icons/hicolor/") + size + "/apps/vandorisema.png\n";
    EXPECT_NE(contents.out.find(png), std::string::npos) << png << contents.out;
  }
  EXPECT_EQ(contents.out.find("/usr/local"), std::string::npos);
  // The debugging information went into the -dbgsym package.
  const CommandResult debugFiles = RunCommand("dpkg-deb --contents " + Quoted((first / symbols).string()));
  EXPECT_NE(debugFiles.out.find("./usr/lib/debug/.build-id/"), std::string::npos) << debugFiles.out;

  const CommandResult control = RunCommand("dpkg-deb --field " + deb + " Version Depends Recommends Suggests Section");
  for (const char* field : {"Version: " VAND_PROJECT_VERSION "\n", "Recommends: cups-client | cups-bsd, libsdl2-2.0-0\n",
                            "Suggests: cups\n", "Section: science\n", "libtinfo6", "libc6"})
    EXPECT_NE(control.out.find(field), std::string::npos) << field << "\n" << control.out;
  // The window's library is recommended, not needed: the terminal program runs without it.
  EXPECT_EQ(control.out.find("Depends: libsdl2"), std::string::npos) << control.out;
}

}  // namespace
}  // namespace vand::test
