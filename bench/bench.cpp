// How the program behaves on a real terminal, measured side by side with `dialog --menu`
// doing the same kind of work (a menu of the fourteen age groups): time and bytes for the
// first screen, bytes for one move of the highlight, processor time while waiting for a
// key, the screen saver's processor share and the peak resident memory.
//
// Both programs run in a pseudo-terminal read through libvterm; the figures come from the
// standard library's steady clock, the bytes read from the terminal and /proc/PID/stat and
// /proc/PID/status. Each figure is the median of several runs. The benchmark only reports:
// a missed target still ends with status 0; only a failure of the harness itself (a
// program that does not start or never shows its screen) ends with status 1.

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/labels.h"
#include "platform/cp866.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vand::bench {
namespace {

using namespace std::chrono_literals;
using test::Key;
using test::PtySession;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kScreenTimeout = 10s;
constexpr auto kQuiet = 300ms;       // nothing written for this long: the screen is done
constexpr auto kKeyWait = 5s;        // the wait for a key whose processor time is measured
constexpr auto kSaverSpan = 5s;      // the span over which the saver's share is measured
constexpr auto kSaverSettle = 500ms;  // lets the saver get going before the span starts

const std::string kTitleLastText = "Когда прочтете, нажмите любую клавишу !";
const std::string kAgeListTitle = "Выбеpите возpаст";

bool gShowScreens = false;  // --screens: each measured screen on stderr, to check the harness

void Show(const PtySession& pty, const std::string& what) {
  if (gShowScreens) std::fprintf(stderr, "--- %s ---\n%s\n", what.c_str(), pty.ScreenText().c_str());
}

[[noreturn]] void HarnessError(const std::string& what, const PtySession* pty = nullptr) {
  std::string message = what;
  if (pty != nullptr) message += "\n--- screen ---\n" + pty->ScreenText();
  throw std::runtime_error(message);
}

// utime + stime of the process, in milliseconds.
double ProcessorMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) HarnessError("cannot read /proc/" + std::to_string(pid) + "/stat");
  // The command name may hold spaces; the fields after it are plain numbers.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) HarnessError("unexpected /proc/PID/stat: " + line);
  std::istringstream fields(line.substr(close + 2));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  // f[0] is field 3 (state); utime and stime are fields 14 and 15.
  if (f.size() < 13) HarnessError("unexpected /proc/PID/stat: " + line);
  const double ticks = std::stod(f[11]) + std::stod(f[12]);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmHWM, the peak resident set, in megabytes (MiB).
double PeakResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  HarnessError("no VmHWM in /proc/" + std::to_string(pid) + "/status");
}

// Keeps reading the terminal (so the program is never stuck writing) for `span`.
void PumpFor(PtySession& pty, SteadyClock::duration span) {
  const auto end = SteadyClock::now() + span;
  for (auto now = SteadyClock::now(); now < end; now = SteadyClock::now()) {
    pty.Pump(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + 1ms, 50ms));
  }
}

void WaitQuiet(PtySession& pty, const char* where) {
  if (!pty.WaitForQuiet(kQuiet, kScreenTimeout)) HarnessError(std::string("never quiet: ") + where, &pty);
}

// Processor time spent while the program waits for a key that does not come.
double IdleProcessorMs(PtySession& pty) {
  const double before = ProcessorMs(pty.Pid());
  PumpFor(pty, kKeyWait);
  return ProcessorMs(pty.Pid()) - before;
}

// The bytes one Down in a list sends to the terminal.
std::size_t BytesForDown(PtySession& pty) {
  pty.ResetBytesReceived();
  if (!pty.SendKey(Key::Down)) HarnessError("cannot send Down", &pty);
  WaitQuiet(pty, "after Down");
  const std::size_t bytes = pty.BytesReceived();
  if (bytes == 0) HarnessError("Down changed nothing on the screen", &pty);
  Show(pty, "after Down");
  return bytes;
}

void End(PtySession& pty) {
  pty.Signal(SIGTERM);
  if (!pty.WaitExit(5s)) pty.Signal(SIGKILL);
}

struct Figures {
  double firstScreenMs = 0;
  double firstScreenBytes = 0;
  double moveBytes = 0;
  double idleMs = 0;
  std::optional<double> saverPercent;
  double peakMb = 0;
};

// Starts the program and measures its first screen: until `complete` holds, then all it
// writes before falling quiet.
void FirstScreen(PtySession& pty, const std::vector<std::string>& argv, const std::filesystem::path& dir,
                 const std::vector<std::string>& env, const std::function<bool(const PtySession&)>& complete,
                 const char* name, Figures& f) {
  const auto start = SteadyClock::now();
  pty.Start(argv, dir, 25, 80, env);
  if (!pty.WaitFor(complete, kScreenTimeout)) HarnessError(std::string(name) + ": no first screen", &pty);
  f.firstScreenMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  WaitQuiet(pty, name);
  f.firstScreenBytes = static_cast<double>(pty.BytesReceived());
  Show(pty, std::string(name) + ": first screen");
}

std::vector<std::string> AgeLabelsUtf8() {
  std::vector<std::string> labels;
  for (int a = 1; a <= 14; ++a) labels.push_back(Cp866ToUtf8(AgeGroupLabel(a)));
  return labels;
}

Figures RunOurs(const std::filesystem::path& dir) {
  Figures f;
  PtySession pty;
  FirstScreen(pty, {VAND_BINARY}, dir, test::DefaultTerminalEnvironment(),
              [](const PtySession& p) { return p.Find(kTitleLastText).has_value(); }, "vandorisema", f);

  pty.Send(" ");  // any key leaves the title screen
  if (!pty.WaitForText(kAgeListTitle, kScreenTimeout)) HarnessError("no age list", &pty);
  WaitQuiet(pty, "age list");
  f.moveBytes = static_cast<double>(BytesForDown(pty));
  f.idleMs = IdleProcessorMs(pty);

  if (!pty.SendKey(Key::F2)) HarnessError("cannot send F2", &pty);
  if (!pty.WaitFor([](const PtySession& p) { return !p.Find(kAgeListTitle); }, kScreenTimeout)) {
    HarnessError("F2 opened no screen saver", &pty);
  }
  PumpFor(pty, kSaverSettle);
  const double before = ProcessorMs(pty.Pid());
  const auto spanStart = SteadyClock::now();
  PumpFor(pty, kSaverSpan);
  const double spent = ProcessorMs(pty.Pid()) - before;
  const double wall = std::chrono::duration<double, std::milli>(SteadyClock::now() - spanStart).count();
  f.saverPercent = 100.0 * spent / wall;
  if (pty.Find(kAgeListTitle)) HarnessError("the screen saver ended by itself", &pty);
  Show(pty, "screen saver");

  f.peakMb = PeakResidentMb(pty.Pid());
  End(pty);
  return f;
}

Figures RunDialog(const std::filesystem::path& dir) {
  Figures f;
  const std::vector<std::string> labels = AgeLabelsUtf8();
  std::vector<std::string> argv = {"dialog", "--menu", kAgeListTitle, "22", "40", "14"};
  for (int a = 1; a <= 14; ++a) {
    argv.push_back(std::to_string(a));
    argv.push_back(labels[static_cast<std::size_t>(a - 1)]);
  }
  std::vector<std::string> env = test::DefaultTerminalEnvironment();
  env.push_back("DIALOGRC=" + (dir / "dialogrc").string());  // an empty file: the built-in look
  { std::ofstream(dir / "dialogrc"); }

  PtySession pty;
  FirstScreen(pty, argv, dir, env,
              [&labels](const PtySession& p) {
                // The buttons are drawn last.
                return p.Find("<Cancel>") &&
                       std::all_of(labels.begin(), labels.end(),
                                   [&p](const std::string& l) { return p.Find(l).has_value(); });
              },
              "dialog", f);
  f.moveBytes = static_cast<double>(BytesForDown(pty));
  f.idleMs = IdleProcessorMs(pty);
  f.peakMb = PeakResidentMb(pty.Pid());
  End(pty);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Row {
  const char* figure;
  std::function<std::optional<double>(const Figures&)> value;
  const char* format;
  std::optional<double> limit;  // the figure must be below (strict) or at most this
  bool strict;
  const char* limitText;
};

void PrintTable(const std::vector<Figures>& ours, const std::vector<Figures>& peer) {
  const std::vector<Row> rows = {
      {"time to the first complete screen, ms", [](const Figures& f) { return f.firstScreenMs; }, "%.1f",
       std::nullopt, false, "-"},
      {"bytes sent for the first screen", [](const Figures& f) { return f.firstScreenBytes; }, "%.0f",
       std::nullopt, false, "-"},
      {"bytes sent for one list move", [](const Figures& f) { return f.moveBytes; }, "%.0f", 200, false,
       "<= 200"},
      {"processor time over a 5 s wait for a key, ms", [](const Figures& f) { return f.idleMs; }, "%.0f", 10,
       true, "< 10"},
      {"screen saver, % of one core", [](const Figures& f) { return f.saverPercent; }, "%.1f", 10, false,
       "<= 10"},
      {"peak resident memory (VmHWM), MB", [](const Figures& f) { return f.peakMb; }, "%.2f", 8, true, "< 8"},
  };
  auto median = [](const std::vector<Figures>& runs, const Row& row) -> std::optional<double> {
    std::vector<double> values;
    for (const Figures& f : runs) {
      if (auto v = row.value(f)) values.push_back(*v);
    }
    if (values.empty()) return std::nullopt;
    return Median(values);
  };
  auto text = [](std::optional<double> v, const char* format) {
    if (!v) return std::string("-");
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return std::string(buffer);
  };

  std::printf("\nMedians of %zu runs each, in one 80 x 25 pseudo-terminal (TERM=xterm-256color).\n",
              ours.size());
  std::printf("Peer: dialog --menu with the 14 age groups. Times from the start of the process;\n");
  std::printf("processor times from /proc/PID/stat, which counts in steps of %.0f ms.\n\n",
              1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
  std::printf("%-46s %12s %10s  %-8s %-9s %s\n", "figure", "vandorisema", "dialog", "target", "vs peer",
              "met");
  std::printf("%s\n", std::string(97, '-').c_str());
  int missed = 0;
  for (const Row& row : rows) {
    const std::optional<double> a = median(ours, row), b = median(peer, row);
    bool met = true;
    std::string target = row.limitText;
    if (row.limit && a) met = row.strict ? *a < *row.limit : *a <= *row.limit;
    std::string versus = "-";
    if (a && b) {
      versus = *a <= *b ? "<= peer" : "> peer";
      met = met && *a <= *b;
    }
    if (!met) ++missed;
    std::printf("%-46s %12s %10s  %-8s %-9s %s\n", row.figure, text(a, row.format).c_str(),
                text(b, row.format).c_str(), target.c_str(), versus.c_str(), met ? "met" : "NOT MET");
  }
  std::printf("\n%s\n", missed == 0 ? "Every target met." : (std::to_string(missed) + " target(s) not met.").c_str());
}

int Main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--screens") {
      gShowScreens = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--screens]\n", argv[0]);
      return 2;
    }
  }
  test::TempDir dir;
  dir.CopyData("baza.dat");
  std::vector<Figures> ours, peer;
  for (int run = 1; run <= runs; ++run) {
    std::fprintf(stderr, "run %d of %d ...\n", run, runs);
    // Alternated, so both see the same machine at the same time.
    ours.push_back(RunOurs(dir.Path()));
    peer.push_back(RunDialog(dir.Path()));
  }
  PrintTable(ours, peer);
  return 0;
}

}  // namespace
}  // namespace vand::bench

int main(int argc, char** argv) {
  try {
    return vand::bench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench: harness error: %s\n", e.what());
    return 1;
  }
}
