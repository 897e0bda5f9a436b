// The Debian package: `make package` builds it, lintian finds nothing to warn of, and it
// holds the installed files under /usr. The one slow test of the suite (a build of its
// own and a lintian run), so everything about the package is checked here, once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/run_command.h"

namespace vand::test {
namespace {

namespace fs = std::filesystem;

TEST(Package, BuiltCleanAndComplete) {
  if (VAND_SANITIZED) GTEST_SKIP() << "the package is made from the plain build";
  const fs::path buildDir = fs::path(VAND_BUILD_DIR) / "package-test";
  // The package build is a make of its own, not a part of the make that runs the tests.
  const CommandResult make = RunCommand("env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C " +
                                        Quoted(VAND_SOURCE_DIR) + " package JOBS=4 PACKAGE_BUILD_DIR=" +
                                        Quoted(buildDir.string()));
  ASSERT_EQ(make.status, 0) << make.out << make.err;
  const fs::path deb = buildDir / ("vandorisema_" VAND_PROJECT_VERSION "_amd64.deb");
  ASSERT_TRUE(fs::is_regular_file(deb)) << make.out;
  const std::string debFile = Quoted(deb.string());

  const CommandResult lintian = RunCommand("lintian --fail-on error,warning " + debFile);
  EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
  for (const char* level : {"E: ", "W: "}) EXPECT_EQ(lintian.out.find(level), std::string::npos) << lintian.out;

  const CommandResult contents = RunCommand("dpkg-deb --contents " + debFile);
  ASSERT_EQ(contents.status, 0) << contents.err;
  for (const char* file :
       {"./usr/bin/vandorisema", "./usr/share/vandorisema/baza.dat", "./usr/share/vandorisema/valthelp.dat",
        "./usr/share/man/man1/vandorisema.1.gz", "./usr/share/man/ru/man1/vandorisema.1.gz",
        "./usr/share/applications/vandorisema.desktop", "./usr/share/icons/hicolor/scalable/apps/vandorisema.svg",
        "./usr/share/doc/vandorisema/copyright", "./usr/share/doc/vandorisema/changelog.gz",
        "./usr/share/lintian/overrides/vandorisema"})
    EXPECT_NE(contents.out.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents.out;
  EXPECT_EQ(contents.out.find("/usr/local"), std::string::npos);

  const CommandResult control = RunCommand("dpkg-deb --field " + debFile + " Version Depends Section");
  EXPECT_NE(control.out.find("Version: " VAND_PROJECT_VERSION "\n"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("libncursesw6"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("libc6"), std::string::npos) << control.out;
}

}  // namespace
}  // namespace vand::test
