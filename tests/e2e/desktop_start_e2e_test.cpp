// A start from the menu when the window cannot open: libSDL2 is hidden from the loader
// (an empty file bound over it in a mount namespace of the test's own, which needs root),
// and the program, started without a terminal, goes on in the desktop's terminal, or
// says why as a desktop notification; started from a terminal, it says so there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/run_command.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kSdl = "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0";

struct DesktopStart : ::testing::Test {
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "hiding libSDL2 from the loader needs root (a mount namespace)";
    if (!fs::exists(kSdl)) GTEST_SKIP() << "no libSDL2 at " << kSdl;
    if (RunCommand("unshare --mount --propagation private true").status != 0)
      GTEST_SKIP() << "no mount namespace can be made here";
    fs::create_directories(dir / "bin");
  }
  // A stand-in for a desktop tool: it writes its arguments, one a line, to NAME.args.
  void StandIn(const std::string& name, int status = 0) {
    dir.Write("bin/" + name, "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done >" +
                                 Quoted((dir / (name + ".args")).string()) + "\nexit " + std::to_string(status) + "\n");
    fs::permissions(dir / "bin" / name, fs::perms::owner_all);
  }
  // The shell line that runs the program with libSDL2 hidden, its PATH only the stand-ins.
  std::vector<std::string> Hidden(const std::string& lang) const {
    return {"unshare", "--mount", "--propagation", "private", "sh", "-c",
            std::string("mount --bind /dev/null ") + kSdl + " && exec env PATH=" + Quoted((dir / "bin").string()) +
                " DISPLAY=:97 LANG=" + lang + " LC_ALL= LC_MESSAGES= " + Quoted(VAND_BINARY) + " --window"};
  }
  std::string Line(const std::vector<std::string>& argv) const {
    std::string line;
    for (const std::string& a : argv) line += Quoted(a) + " ";
    return line;
  }
  std::string Args(const std::string& name) const {
    return fs::exists(dir / (name + ".args")) ? dir.Read(name + ".args") : "(not run)";
  }
  TempDir dir;
};

constexpr std::string_view kNoLibrary = "vandorisema: libSDL2 cannot be loaded (install libsdl2-2.0-0)";

// How many lines of `text` begin with `start`.
int LinesStartingWith(const std::string& text, std::string_view start) {
  int n = 0;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (std::string_view(text).substr(at).starts_with(start)) ++n;
    if (text.find('\n', at) == std::string::npos) break;
  }
  return n;
}

// The reason is said before the program goes on in the desktop's terminal.
TEST_F(DesktopStart, FromTheMenuItGoesOnInTheDesktopsTerminal) {
  StandIn("x-terminal-emulator", 0);
  StandIn("notify-send");
  const CommandResult r = RunCommand(Line(Hidden("C.UTF-8")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LinesStartingWith(r.err, kNoLibrary), 1) << r.err;
  EXPECT_EQ(Args("x-terminal-emulator"), "-e\n" + fs::canonical(VAND_BINARY).string() + "\n");
  EXPECT_EQ(Args("notify-send"), "(not run)");
}

// A desktop terminal that runs the command without a terminal of its own: the program
// started there goes no further, says why and fails, and the terminal is started once.
TEST_F(DesktopStart, ItGoesOnInTheDesktopsTerminalOnlyOnce) {
  // It notes each run; after a few it stops the loop itself.
  dir.Write("bin/x-terminal-emulator", "#!/bin/sh\necho run >>" + Quoted((dir / "runs").string()) +
                                           "\n[ $(/usr/bin/wc -l <" + Quoted((dir / "runs").string()) +
                                           ") -ge 3 ] && exit 99\nshift\nexec \"$@\" </dev/null\n");
  fs::permissions(dir / "bin/x-terminal-emulator", fs::perms::owner_all);
  StandIn("notify-send");
  const CommandResult r = RunCommand(Line(Hidden("C.UTF-8")));
  EXPECT_EQ(dir.Read("runs"), "run\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(LinesStartingWith(r.err, kNoLibrary), 2) << r.err;  // the first, then the one in the terminal
  EXPECT_NE(Args("notify-send").find("libSDL2 cannot be loaded"), std::string::npos);
}

// A display that cannot be opened is no place for the desktop's terminal either: the
// reason, and no terminal started. An empty SDL_VIDEODRIVER chooses no other driver.
TEST_F(DesktopStart, AnUnusableDisplayIsToldWithoutStartingTheDesktopsTerminal) {
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X9797"));
  for (const char* driver : {"-u SDL_VIDEODRIVER", "SDL_VIDEODRIVER="}) {
    SCOPED_TRACE(driver);
    fs::remove(dir / "notify-send.args");
    StandIn("x-terminal-emulator");
    StandIn("notify-send");
    const CommandResult r = RunCommand("timeout 10 env -u WAYLAND_DISPLAY " + std::string(driver) +
                                       " PATH=" + Quoted((dir / "bin").string()) +
                                       " DISPLAY=:9797 LANG=C.UTF-8 LC_ALL= " + Quoted(VAND_BINARY) + " --window");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("vandorisema: no display for the window (x11: ")) << r.err;
    EXPECT_EQ(Args("x-terminal-emulator"), "(not run)");
    EXPECT_NE(Args("notify-send").find("no display for the window"), std::string::npos);
  }
}

TEST_F(DesktopStart, WithoutATerminalToStartItNotifiesTheReasonInTheUsersLanguage) {
  struct Case {
    const char* lang;
    const char* title;
    const char* reason;
  };
  for (const Case& c : {Case{"C.UTF-8", "Vandorisema", "libSDL2 cannot be loaded (install libsdl2-2.0-0)"},
                        Case{"ru_RU.UTF-8", "Вандорисема", "не удаётся загрузить libSDL2 (установите libsdl2-2.0-0)"}}) {
    StandIn("notify-send");
    const CommandResult r = RunCommand(Line(Hidden(c.lang)));
    EXPECT_EQ(r.status, 1) << c.lang;
    EXPECT_NE(r.err.find(std::string("vandorisema: ") + c.reason), std::string::npos) << r.err;
    const std::string args = Args("notify-send");
    EXPECT_NE(args.find(std::string("\n") + c.title + "\n" + c.reason), std::string::npos) << args;
  }
}

TEST_F(DesktopStart, FromATerminalItSaysSoThere) {
  StandIn("x-terminal-emulator");
  StandIn("notify-send");
  PtySession pty;
  pty.Start(Hidden("ru_RU.UTF-8"), dir.Path());
  EXPECT_TRUE(EndsAs(pty.WaitExit(5s), Exit::Code(1)));
  pty.Pump(100ms);
  EXPECT_NE(pty.Transcript().find("vandorisema: не удаётся загрузить libSDL2"), std::string::npos) << pty.Transcript();
  EXPECT_EQ(Args("x-terminal-emulator"), "(not run)");
  EXPECT_EQ(Args("notify-send"), "(not run)");
}

}  // namespace
}  // namespace vand::test
