// The file layer over the kinds of targets a save name can reach: the error number the
// program explains, the bytes on disk afterwards, the mode, and no temporary file left.
// Tests run as root in CI, so a directory that may not be written is made so for a child
// that gives up root.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "errors/file_io.h"
#include "output/output_results.h"
#include "platform/data_places.h"
#include "platform/files.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

namespace fs = std::filesystem;

const std::string kSheet(1080, 'x');

int SaveError(const std::string& name, std::string_view bytes = kSheet) {
  const int err = sys::ReplaceFile(name, bytes);
  return err == 0 ? 0 : ErrorNumberForErrno(err, true);
}

int ReadError(const std::string& name) {
  sys::FileHandle file;
  const int err = sys::OpenForReading(name, file);
  return err == 0 ? 0 : ErrorNumberForErrno(err);
}

int AppendError(const std::string& name) {
  sys::FileHandle file;
  const int err = sys::OpenForWriting(name, sys::WriteMode::Append, file);
  return err == 0 ? 0 : ErrorNumberForErrno(err, true);
}

mode_t ModeOf(const fs::path& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

ino_t InodeOf(const fs::path& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_ino;
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Every name in the directory tree that looks like a temporary file of a save.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied))
    if (e.path().filename().string().find(".~") != std::string::npos) found.push_back(e.path().string());
  return found;
}

void MakeSocket(const fs::path& p) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

// Runs the work in a child and returns its exit code; the child may change what a test
// process must not (its limits, its user).
int InChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  if (child < 0) return -1;
  const auto status = test::WaitForChild(child, std::chrono::seconds(60));
  return status && status->exited ? status->code : -1;
}

struct Files : ::testing::Test {
  test::TempDir dir;
  test::CurrentDirectory cd{dir.Path()};
};

struct Target {
  const char* what;
  std::function<void(const test::TempDir&)> setUp;
  const char* name;   // the save name
  int error;          // 0 when the save succeeds
  const char* file;   // where the bytes must be afterwards, or none
  const char* bytes;  // nullptr: the sheet
  mode_t mode;        // the permission bits of `file` afterwards; 0: not checked
};

TEST_F(Files, SavingToEveryKindOfTarget) {
  const mode_t fresh = 0666 & ~Umask();
  const auto old = [](const char* name, mode_t mode) {
    return [=](const test::TempDir& d) {
      d.Write(name, "old");
      fs::permissions(d / name, static_cast<fs::perms>(mode));
    };
  };
  const Target targets[] = {
      {"a new file", nullptr, "new.txt", 0, "new.txt", nullptr, fresh},
      {"an existing private file", old("f", 0600), "f", 0, "f", nullptr, 0600},
      {"a file of the group", old("f", 0640), "f", 0, "f", nullptr, 0640},
      {"a pipe", [](const test::TempDir& d) { ::mkfifo((d / "p").c_str(), 0600); }, "p", 54, nullptr, nullptr, 0},
      {"a socket", [](const test::TempDir& d) { MakeSocket(d / "s"); }, "s", 54, nullptr, nullptr, 0},
      {"a directory", [](const test::TempDir& d) { fs::create_directory(d / "d"); }, "d", 75, nullptr, nullptr, 0},
      {"the null device", nullptr, "/dev/null", 54, nullptr, nullptr, 0},
      {"a full device", nullptr, "/dev/full", 54, nullptr, nullptr, 0},
      {"a link to a file",
       [&](const test::TempDir& d) {
         old("f", 0640)(d);
         fs::create_symlink("f", d / "l");
       },
       "l", 0, "f", nullptr, 0640},
      {"a dangling link", [](const test::TempDir& d) { fs::create_symlink("t.txt", d / "l"); }, "l", 0, "t.txt",
       nullptr, fresh},
      {"a link to itself", [](const test::TempDir& d) { fs::create_symlink("l", d / "l"); }, "l", 75, nullptr,
       nullptr, 0},
      {"a loop of links on the way",
       [](const test::TempDir& d) {
         fs::create_symlink("l2", d / "l1");
         fs::create_symlink("l1", d / "l2");
       },
       "l1/x", 75, nullptr, nullptr, 0},
      {"a missing directory", nullptr, "nodir/x", 76, nullptr, nullptr, 0},
      {"a file as a directory", old("f", 0644), "f/x", 76, "f", "old", 0644},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    test::TempDir d;
    test::CurrentDirectory here(d.Path());
    if (t.setUp) t.setUp(d);
    EXPECT_EQ(SaveError(t.name), t.error);
    if (t.file) {
      EXPECT_EQ(d.Read(t.file), t.bytes ? std::string(t.bytes) : kSheet);
      if (t.mode) {
        EXPECT_EQ(ModeOf(d / t.file), t.mode);
      }
    }
    EXPECT_EQ(Temporaries(d.Path()), std::vector<std::string>{});
  }
}

TEST_F(Files, ATerminalIsNoSaveTarget) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  EXPECT_EQ(SaveError(terminal), 54);
  // Nothing of the sheet reached the screen behind it.
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  char byte = 0;
  EXPECT_EQ(::read(master, &byte, 1), -1);
  ::close(master);
}

// A device, a pipe or a socket keeps no sheet: its name is wrong input, as an own file's
// is, and nothing is written there or beside it.
TEST_F(Files, WhatIsNoRegularFileIsAWrongNameForASheet) {
  ASSERT_EQ(::mkfifo("p", 0600), 0);
  MakeSocket(dir / "s");
  fs::create_symlink("/dev/null", "null");
  for (const char* name : {"p", "s", "/dev/null", "/dev/full", "null"}) {
    bool saved = true;
    EXPECT_NO_THROW(saved = SaveSheetAs(name, kSheet, {})) << name;
    EXPECT_FALSE(saved) << name;
  }
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}

TEST_F(Files, ALinkIsKeptAndTheFileItReachesIsReplaced) {
  fs::create_directory(dir / "real");
  dir.Write("real/f", "old");
  fs::create_symlink("real/f", dir / "l");
  ASSERT_EQ(SaveError("l"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "l"));
  EXPECT_EQ(fs::read_symlink(dir / "l"), "real/f");
  EXPECT_EQ(dir.Read("real/f"), kSheet);
}

TEST_F(Files, EveryNameOfAHardLinkedFileSeesTheNewSheet) {
  dir.Write("h1", "old");
  fs::create_hard_link(dir / "h1", dir / "h2");
  const ino_t inode = InodeOf(dir / "h1");
  ASSERT_EQ(SaveError("h1"), 0);
  EXPECT_EQ(dir.Read("h2"), kSheet);
  EXPECT_EQ(InodeOf(dir / "h1"), inode);
  EXPECT_EQ(fs::hard_link_count(dir / "h2"), 2u);
}

TEST_F(Files, TheOwnerAndGroupOfAReplacedFileAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  dir.Write("f", "old");
  ASSERT_EQ(::chown((dir / "f").c_str(), 65534, 65534), 0);
  ASSERT_EQ(SaveError("f"), 0);
  struct stat st{};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(dir.Read("f"), kSheet);
}

// A file that may be written in a directory that may not: written in place.
TEST_F(Files, AWritableFileInAProtectedDirectoryIsWrittenInPlace) {
  fs::create_directory(dir / "ro");
  dir.Write("ro/f", "old");
  fs::permissions(dir / "ro/f", static_cast<fs::perms>(0666));
  fs::permissions(dir.Path(), static_cast<fs::perms>(0755));
  const bool root = ::geteuid() == 0;
  fs::permissions(dir / "ro", static_cast<fs::perms>(root ? 0755 : 0555));
  const int result = InChild([&] {
    // Root writes anywhere: the child gives root up to meet the directory's mode.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 100;
    return SaveError((dir / "ro/f").string());
  });
  fs::permissions(dir / "ro", fs::perms::owner_all);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.Read("ro/f"), kSheet);
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}

// A save of `name` in a child under a file-size limit of 500 bytes, which stands for a
// full disk (it binds root too); the save's error number.
int SaveErrorOnAFullDisk(const char* name) {
  return InChild([name] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{500, 500};
    setrlimit(RLIMIT_FSIZE, &limit);
    return SaveError(name);
  });
}

// The old file stays as it was and no temporary file is left.
TEST_F(Files, AFullDiskLeavesTheOldFileIntact) {
  dir.Write("old.txt", "previous");
  fs::permissions(dir / "old.txt", static_cast<fs::perms>(0600));
  const int result = SaveErrorOnAFullDisk("old.txt");
  EXPECT_EQ(result, 61);  // "Disk full"
  EXPECT_EQ(dir.Read("old.txt"), "previous");
  EXPECT_EQ(ModeOf(dir / "old.txt"), 0600u);
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}

// A run killed during a save leaves its temporary file; the next save into that directory
// takes it away, whatever the name, but not the one of a run that is still going.
TEST_F(Files, ASaveTakesAwayTheTemporaryFileOfARunThatIsGone) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_TRUE(test::WaitForChild(gone, std::chrono::seconds(5)));
  const std::string stale = ".res.txt.~" + std::to_string(gone) + "-0";
  const std::string live = ".res.txt.~1-0";  // process 1 is always there
  dir.Write(stale, "half");
  dir.Write(live, "half");
  dir.Write(".other.txt.~" + std::to_string(gone) + "-0", "another name's");
  ASSERT_EQ(SaveError("res.txt"), 0);
  EXPECT_FALSE(fs::exists(dir / stale));
  EXPECT_TRUE(fs::exists(dir / live));
  EXPECT_FALSE(fs::exists(dir / (".other.txt.~" + std::to_string(gone) + "-0")));
  EXPECT_EQ(dir.Read("res.txt"), kSheet);
}

// The program reads only regular files, and nothing it opens waits on a pipe.
TEST_F(Files, OpeningForReadingAndAppending) {
  dir.Write("f", "1");
  ASSERT_EQ(::mkfifo("p", 0600), 0);
  fs::create_directory("d");
  fs::create_symlink("l", "l");
  EXPECT_EQ(ReadError("f"), 0);
  EXPECT_EQ(ReadError("p"), 54);
  EXPECT_EQ(ReadError("/dev/zero"), 54);  // would never end
  EXPECT_EQ(ReadError("d"), 75);
  EXPECT_EQ(ReadError("l"), 75);
  EXPECT_EQ(ReadError("none"), 53);
  EXPECT_EQ(AppendError("p"), 54);
  EXPECT_EQ(AppendError("f"), 0);
  EXPECT_EQ(AppendError("/dev/null"), 0);
}

TEST_F(Files, TheProgramsOwnFilesAreReachedByAnyName) {
  dir.Write("baza.dat", "1");
  dir.Write("valthelp.dat", "2");
  fs::create_directory("sub");
  fs::create_symlink("baza.dat", "norms");
  fs::create_hard_link("valthelp.dat", "sub/help");
  fs::create_symlink("../valt-!!!.err", "sub/report");  // the report is not there yet
  const std::string absolute = (dir / "baza.dat").string();
  const std::vector<std::string> own = OwnFiles(DataFiles{});
  for (const std::string& name : {std::string("baza.dat"), std::string("./baza.dat"), std::string("sub/../valthelp.dat"),
                                  std::string("norms"), std::string("sub/help"), std::string("valt-!!!.err"),
                                  std::string("sub/report"), absolute})
    EXPECT_TRUE(IsOwnFile(name, own)) << name;
  for (const char* name : {"res.txt", "sub/baza.dat", "sub", "nodir/baza.dat", "/dev/null"})
    EXPECT_FALSE(IsOwnFile(name, own)) << name;
}

std::string Listing(const std::vector<std::string>& argv) {
  const test::ProgramRun run = test::RunProgram(argv, test::EnvironmentWith({}), std::chrono::seconds(10));
  return run.Succeeded() ? run.output : "(" + argv[0] + " failed)";
}

// The norms and the help found outside the working directory are the program's own as
// much as those in it: in the user's data directory and in the installed prefix.
TEST_F(Files, OwnFilesFoundElsewhereAreKeptFromEverySaveName) {
  fs::create_directories(dir / "xdg/vandorisema");
  fs::create_directories(dir / "prefix/bin");
  fs::create_directories(dir / "prefix/share/vandorisema");
  const DataEnvironment env{(dir / "xdg").string(), "", std::nullopt, (dir / "prefix/bin/vandorisema").string()};
  const DataFiles places{DataDirectories(env)};
  const std::vector<std::string> own = OwnFiles(places);
  dir.Write("xdg/vandorisema/baza.dat", "user norms");
  dir.Write("prefix/share/vandorisema/baza.dat", "installed norms");
  dir.Write("prefix/share/vandorisema/valthelp.dat", "installed help");
  fs::create_symlink(dir / "xdg/vandorisema/baza.dat", "user");
  fs::create_hard_link(dir / "prefix/share/vandorisema/baza.dat", "installed");
  fs::create_symlink(dir / "prefix/share/vandorisema/valthelp.dat", "help");
  fs::create_symlink(dir / "xdg/vandorisema/valthelp.dat", "newhelp");  // not there yet
  for (const char* name : {"user", "installed", "help", "newhelp"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsOwnFile(name, own));
    EXPECT_FALSE(SaveSheetAs(name, kSheet, own));
  }
  EXPECT_EQ(dir.Read("xdg/vandorisema/baza.dat"), "user norms");
  EXPECT_EQ(dir.Read("prefix/share/vandorisema/baza.dat"), "installed norms");
  EXPECT_EQ(dir.Read("prefix/share/vandorisema/valthelp.dat"), "installed help");
  EXPECT_FALSE(fs::exists(dir / "xdg/vandorisema/valthelp.dat"));
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
  EXPECT_TRUE(SaveSheetAs("res.txt", kSheet, own));
}

// The name is changed between the check and the write, through the file layer's seam:
// what is written is what was checked, or nothing.
TEST_F(Files, ANameChangedBetweenCheckAndWriteNeverReachesAnOwnFile) {
  struct Swap {
    const char* what;
    std::function<void()> before;  // the target as it is when the name is accepted
    std::function<void()> swap;
    const char* name;
  };
  const Swap swaps[] = {
      {"a new name made a link", [] {}, [] { fs::create_symlink("baza.dat", "res.txt"); }, "res.txt"},
      {"a file made a link",
       [] { std::ofstream("res.txt") << "old"; },
       [] {
         fs::remove("res.txt");
         fs::create_symlink("baza.dat", "res.txt");
       },
       "res.txt"},
      {"a hard-linked file made a hard link to the norms",
       [] {
         std::ofstream("res.txt") << "old";
         fs::create_hard_link("res.txt", "res2.txt");
       },
       [] {
         fs::remove("res.txt");
         fs::create_hard_link("baza.dat", "res.txt");
       },
       "res.txt"},
      {"the directory on the path made a link to the norms' one",
       [] { fs::create_directory("sub"); },
       [] {
         fs::rename("sub", "sub.old");
         fs::create_symlink(".", "sub");
       },
       "sub/baza.dat"},
  };
  const std::vector<std::string> own = OwnFiles(DataFiles{});
  for (const Swap& s : swaps) {
    SCOPED_TRACE(s.what);
    test::TempDir d;
    test::CurrentDirectory here(d.Path());
    d.Write("baza.dat", "norms");
    s.before();
    ASSERT_FALSE(IsOwnFile(s.name, own));
    bool swapped = false;
    sys::SetBeforeWriteHook([&] {
      if (!swapped) s.swap();
      swapped = true;
    });
    bool saved = true;
    EXPECT_NO_THROW(saved = SaveSheetAs(s.name, kSheet, own));
    sys::SetBeforeWriteHook(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(d.Read("baza.dat"), "norms");
    if (fs::exists(d / "sub.old")) {
      EXPECT_TRUE(saved);  // into the directory that was checked
      EXPECT_EQ(d.Read("sub.old/baza.dat"), kSheet);
    } else {
      EXPECT_FALSE(saved);
    }
    EXPECT_EQ(Temporaries(d.Path()), std::vector<std::string>{});
  }
}

// The ACL and the extended attributes stay, and the mode bits with them: the ACL's mask
// is no write permission for the group.
TEST_F(Files, AReplacedFileKeepsItsAclAndExtendedAttributes) {
  dir.Write("f", "old");
  fs::permissions(dir / "f", static_cast<fs::perms>(0640));
  const test::ProgramRun acl = test::RunProgram({"setfacl", "-m", "u:65534:rw", (dir / "f").string()},
                                                test::EnvironmentWith({}), std::chrono::seconds(10), true);
  if (!acl.Succeeded()) GTEST_SKIP() << "no ACL on this file system, or no setfacl (package acl): " << acl.output;
  if (::setxattr((dir / "f").c_str(), "user.origin", "ward 3", 6, 0) != 0)
    GTEST_SKIP() << "no user extended attributes on this file system";
  const std::string aclBefore = Listing({"getfacl", "-p", (dir / "f").string()});
  const std::string attrBefore = Listing({"getfattr", "-d", (dir / "f").string()});
  const mode_t modeBefore = ModeOf(dir / "f");
  const ino_t inodeBefore = InodeOf(dir / "f");
  ASSERT_EQ(SaveError("f"), 0);
  EXPECT_NE(InodeOf(dir / "f"), inodeBefore);  // replaced, not written in place
  EXPECT_EQ(dir.Read("f"), kSheet);
  EXPECT_EQ(Listing({"getfacl", "-p", (dir / "f").string()}), aclBefore);
  EXPECT_EQ(Listing({"getfattr", "-d", (dir / "f").string()}), attrBefore);
  EXPECT_EQ(ModeOf(dir / "f"), modeBefore);
  EXPECT_NE(aclBefore.find("user:nobody:rw-"), std::string::npos) << aclBefore;
}

// Under a file-size limit (a full disk) the hard-linked file written in place keeps its
// old content under every name; a file too large to keep a copy of is refused.
TEST_F(Files, AFailedWriteInPlaceLeavesTheOldContent) {
  dir.Write("h1", "previous");
  fs::create_hard_link(dir / "h1", dir / "h2");
  const int result = SaveErrorOnAFullDisk("h1");
  EXPECT_EQ(result, 61);  // "Disk full"
  EXPECT_EQ(dir.Read("h1"), "previous");
  EXPECT_EQ(dir.Read("h2"), "previous");

  const std::string large(sys::kInPlaceLimit + 1, 'L');
  dir.Write("big", large);
  fs::create_hard_link(dir / "big", dir / "big2");
  EXPECT_EQ(SaveError("big"), 73);  // "Feature unavailable"
  EXPECT_EQ(dir.Read("big2"), large);
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}

// A sticky directory lets nobody rename over another's file, but a file that anyone may
// write is written in place there.
TEST_F(Files, AnothersWritableFileInAStickyDirectoryIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  fs::permissions(dir.Path(), static_cast<fs::perms>(01777));
  dir.Write("f", "old");
  ASSERT_EQ(::chown((dir / "f").c_str(), 65534, 65534), 0);
  fs::permissions(dir / "f", static_cast<fs::perms>(0666));
  const int result = InChild([&] {
    if (::setgid(65533) != 0 || ::setuid(65533) != 0) return 100;
    return SaveError((dir / "f").string());
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.Read("f"), kSheet);
  struct stat st{};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}

// The temporary name beside a file of 250 bytes' name still fits NAME_MAX.
TEST_F(Files, ALinkToAFileWithALongNameIsReplaced) {
  const std::string longName(250, 'n');
  dir.Write(longName, "old");
  fs::create_symlink(longName, dir / "l");
  EXPECT_EQ(SaveError("l"), 0);
  EXPECT_EQ(dir.Read(longName), kSheet);
  EXPECT_TRUE(fs::is_symlink(dir / "l"));
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace vand
