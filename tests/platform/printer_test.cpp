/*
 * Runs LpPrinter against a shell script written as lp in a temporary directory: exit status 0
 * gives Printed, status 1 gives Failed, and no lp at all gives NotStarted.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace vand {
namespace {

// A stand-in `lp` first on PATH, run without a shell: the file name reaches it as one
// argument, whatever it holds.
struct LpPrinterTest : ::testing::Test {
  void SetUp() override {
    previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH becomes this directory alone, so searching it finds no installed lp, and a script body
    // must name outside tools in full, as /bin/cat below.
    setenv("PATH", dir.Path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", previousPath.c_str(), 1); }
  void StandIn(const std::string& body) {
    dir.Write("lp", "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(dir / "lp", std::filesystem::perms::owner_all);
  }
  test::TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  test::CurrentDirectory cd{dir.Path()};
  std::string previousPath;
  LpPrinter printer;
};

TEST_F(LpPrinterTest, HandsTheFileToLp) {
  StandIn("/bin/cat \"$1\" > printed.out; echo queued; echo noise >&2");
  dir.Write("a b;$(x).tmp", "sheet");
  EXPECT_EQ(printer.Print("a b;$(x).tmp"), PrintOutcome::Printed);
  EXPECT_EQ(dir.Read("printed.out"), "sheet");
}

TEST_F(LpPrinterTest, AFailingLpIsAFailure) {
  StandIn("exit 1");
  EXPECT_EQ(printer.Print("x"), PrintOutcome::Failed);
}

TEST_F(LpPrinterTest, NoLpCannotStart) {
  // StandIn was not called, so PATH leads to no lp.
  EXPECT_EQ(printer.Print("x"), PrintOutcome::NotStarted);
}

}  // namespace
}  // namespace vand
