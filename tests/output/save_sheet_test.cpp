#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "errors/run_time_error.h"
#include "output/output_results.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

struct SaveSheet : ::testing::Test {
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
  const std::string sheet = std::string(1080, 'x');
};

int SaveError(const std::string& name, std::string_view sheet) {
  try {
    SaveSheetAs(name, sheet);
  } catch (const RunTimeError& e) {
    return e.ErrorNumber();
  }
  return 0;
}

TEST_F(SaveSheet, ReplacesAnExistingFileWhole) {
  dir.Write("old.txt", "previous");
  EXPECT_EQ(SaveError("old.txt", sheet), 0);
  EXPECT_EQ(dir.Read("old.txt"), sheet);
}

// A disk that fills up half-way through the sheet: the old file stays as it was and no
// temporary file is left. The file-size limit stands for the full disk, since tests run
// as root, whom a read-only directory would not stop.
TEST_F(SaveSheet, AFailureHalfWayLeavesTheOldFileIntact) {
  dir.Write("old.txt", "previous");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{500, 500};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(SaveError("old.txt", sheet));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61);  // "Disk full"
  EXPECT_EQ(dir.Read("old.txt"), "previous");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(SaveSheet, NamesTheFileSystemRefuses) {
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    const char* name;
    int error;
  };
  for (const Case& c : {Case{"nodir/a.txt", 76}, Case{"sub", 75}, Case{"baza.dat/x", 76}}) {
    if (std::string(c.name) == "baza.dat/x") dir.Write("baza.dat", "1");
    EXPECT_EQ(SaveError(c.name, sheet), c.error) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

TEST_F(SaveSheet, ADeviceTakesTheSheetAsItIs) {
  EXPECT_EQ(SaveError("/dev/full", sheet), 61);
  EXPECT_EQ(SaveError("/dev/null", sheet), 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace vand
