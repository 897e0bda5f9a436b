// How the program behaves on a real terminal, beside `dialog --menu` and `whiptail --menu`
// showing the same fourteen age groups, and beside the limit (terminal_limit.cpp): the
// bytes each screen change costs, the time from a key to the screen showing its answer,
// processor time and wakeups while waiting, and peak memory. Every program is measured in
// each of a few rounds, in turn, and so is the window beside the terminal; a figure is the
// median of the rounds, and a comparison with a peer fails only beyond the rounds' spread.
//
// Every program runs in an 80 x 25 pseudo-terminal (TERM=xterm-256color) read through
// libvterm. Bytes are what the terminal receives from a key (or the start, or the resize)
// until the program has written nothing for a while. Processor time is the run time the
// scheduler counts (/proc/PID/task/*/schedstat, in nanoseconds), wakeups the voluntary and
// involuntary context switches (/proc/PID/task/*/status), peak memory VmHWM. A peer that
// is missing or misbehaves shows "—"; the benchmark only reports and ends with status 0,
// unless the program itself could not be measured.
//
//   vandorisema_bench [--compare BINARY] [--screens] [--dump DIR]
//     --compare BINARY  also measures another build of the program (for example the one
//                       before a change), in a column of its own
//     --screens         prints each measured screen on stderr, to check the harness
//     --dump DIR        keeps in DIR the bytes of each change, each program's and the
//                       limit's, one file each

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "output/labels.h"
#include "text/cp866.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/x_session.h"
#include "terminal_limit.h"

namespace vand::bench {
namespace {

using namespace std::chrono_literals;
using test::Key;
using test::PtySession;
using SteadyClock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr Ms kScreenTimeout = 10s;
constexpr Ms kQuiet = 250ms;        // nothing written for this long: the screen is done
constexpr Ms kResizeQuiet = 1100ms; // after a resize: a peer repaints only after half a second
constexpr int kQueuedDowns = 10;
constexpr Ms kMoveQuiet = 10ms;     // between two timed moves
constexpr Ms kMoveTimeout = 2s;     // a move whose screen never comes: timed to the last byte
constexpr Ms kKeyWait = 5s;
constexpr Ms kSaverSpan = 5s;  // in each round
constexpr Ms kSaverSettle = 500ms;
constexpr int kTimedMoves = 500;  // in each round
// Every program is measured once in each round, in turn, so that a slow spell of the machine
// falls on all of them; latency and the savers are compared only beyond their spread.
constexpr int kRounds = 4;
constexpr int kSessionMoves = 13;
constexpr Ms kSessionQuiet = 60ms;
constexpr double kLineBytesPerSecond = 960;  // 9600 baud, ten bits a byte
constexpr int kResizeRows = 30, kResizeCols = 100;

const std::string kTitleLastText = "Когда прочтете, нажмите любую клавишу !";
const std::string kAgeListTitle = "Выбеpите возpаст";

bool gShowScreens = false;
// Everything the measured program has sent since its start, up to the last change measured.
std::string gSession;
// The floor program's bytes, from the program's own first round: all it sent up to one of
// its timed moves, then that Up and the Down after it, sent again and again.
struct FloorBytes {
  std::string start, up, down;
};
std::optional<FloorBytes> gFloor;
std::filesystem::path gSelf;  // this benchmark, which is also the floor program
std::filesystem::path gDumpDir;
std::string gSubject;  // the program being measured  // where to keep each change's bytes, when asked

std::string FileName(const std::string& what) {
  std::string out;
  for (char c : what) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out;
}

void Dump(const std::string& subject, const std::string& what, const std::string& bytes) {
  if (gDumpDir.empty()) return;
  std::ofstream(gDumpDir / (FileName(subject) + "." + FileName(what)), std::ios::binary) << bytes;
}

void Show(const PtySession& pty, const std::string& what) {
  if (gShowScreens) std::fprintf(stderr, "--- %s ---\n%s\n", what.c_str(), pty.ScreenText().c_str());
}

[[noreturn]] void HarnessError(const std::string& what, const PtySession* pty = nullptr) {
  std::string message = what;
  if (pty != nullptr) message += "\n--- screen ---\n" + pty->ScreenText();
  throw std::runtime_error(message);
}

// ---- what /proc tells about a process ----

std::vector<std::filesystem::path> Tasks(pid_t pid) {
  std::vector<std::filesystem::path> tasks;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    tasks.push_back(entry.path());
  }
  if (tasks.empty()) HarnessError("process " + std::to_string(pid) + " is gone");
  return tasks;
}

// Run time in milliseconds, from schedstat where the kernel keeps it, else utime + stime.
double ProcessorMs(pid_t pid) {
  double total = 0;
  for (const auto& task : Tasks(pid)) {
    std::ifstream schedstat(task / "schedstat");
    double ns = 0;
    if (schedstat >> ns) {
      total += ns / 1e6;
      continue;
    }
    std::ifstream stat(task / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) HarnessError("unexpected " + (task / "stat").string());
    std::istringstream fields(line.substr(close + 2));
    std::vector<std::string> f;
    for (std::string s; fields >> s;) f.push_back(s);
    if (f.size() < 13) HarnessError("unexpected " + (task / "stat").string());
    total += (std::stod(f[11]) + std::stod(f[12])) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return total;
}

double ContextSwitches(pid_t pid) {
  double total = 0;
  for (const auto& task : Tasks(pid)) {
    std::ifstream in(task / "status");
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::stod(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

double PeakResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  HarnessError("no VmHWM for process " + std::to_string(pid));
}

// ---- driving a program ----

void PumpFor(PtySession& pty, SteadyClock::duration span) {
  const auto end = SteadyClock::now() + span;
  for (auto now = SteadyClock::now(); now < end; now = SteadyClock::now()) {
    pty.Pump(std::min(std::chrono::duration_cast<Ms>(end - now) + 1ms, Ms(50)));
  }
}

void WaitQuiet(PtySession& pty, const std::string& where, Ms quiet = kQuiet) {
  if (!pty.WaitForQuiet(quiet, kScreenTimeout)) HarnessError("never quiet: " + where, &pty);
}

void Press(PtySession& pty, test::Key key, const char* name) {
  if (!pty.SendKey(key)) HarnessError(std::string("cannot send ") + name, &pty);
}

// The limit for a change, once a terminal emulator has shown that its bytes make it.
std::optional<double> LimitFor(const Snapshot& before, const Snapshot& after, const std::string& what) {
  const LimitPlan plan = LimitSequence(before, after);
  Dump(gSubject + ".limit", what, plan.bytes);
  std::string why;
  if (!CheckLimitSequence(plan, after, why)) {
    std::fprintf(stderr, "the limit for %s does not hold: %s\n", what.c_str(), why.c_str());
    return std::nullopt;
  }
  return static_cast<double>(plan.bytes.size());
}

// The bytes at the end of an update that only move the cursor: what resting the hidden
// cursor on the selected item costs, since the program sends that move last.
double TrailingMoveBytes(const std::string& bytes) {
  std::size_t movesFrom = 0;  // where the moves at the end begin
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t next = i + 1;
    bool move = false;
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      next = i + 2;
      while (next < bytes.size() && (bytes[next] < 0x40 || bytes[next] > 0x7E)) ++next;
      const char final = next < bytes.size() ? bytes[next] : '\0';
      const bool privateMode = i + 2 < bytes.size() && bytes[i + 2] == '?';
      ++next;
      move = !privateMode && final != '\0' && std::string_view("HfGdABCDEFI`aeZ").find(final) != std::string_view::npos;
    } else if (c == '\033' && i + 1 < bytes.size()) {
      next = std::string_view("()*+").find(bytes[i + 1]) != std::string_view::npos ? i + 3 : i + 2;
      move = bytes[i + 1] == 'M';  // reverse index
    } else if (c == '\r' || c == '\n' || c == '\b' || c == '\t') {
      move = true;
    } else {
      while (next < bytes.size() && (static_cast<unsigned char>(bytes[next]) & 0xC0) == 0x80) ++next;
    }
    if (!move) movesFrom = next;
    i = std::min(next, bytes.size());
  }
  return static_cast<double>(bytes.size() - std::min(movesFrom, bytes.size()));
}

struct Change {
  double bytes = 0;
  std::optional<double> limit;
  double restMove = 0;  // of the bytes, the cursor's move to rest on the selected item
};

// The bytes that `act` makes the program send, and the limit for the same change. `rests`:
// the program rests its hidden cursor on the selected item, and so must the limit.
Change Measure(PtySession& pty, const std::string& what, const std::function<void()>& act, bool unknownBefore,
               Snapshot* after = nullptr, Ms quiet = kQuiet, bool rests = false) {
  Snapshot before = TakeSnapshot(pty);
  pty.ResetBytesReceived();
  gSession += pty.Transcript();
  pty.ClearTranscript();
  act();
  WaitQuiet(pty, what, quiet);
  Dump(gSubject, what, pty.Transcript());
  Change change;
  change.bytes = static_cast<double>(pty.BytesReceived());
  Show(pty, what);
  Snapshot now = TakeSnapshot(pty);
  now.cursorRests = rests;
  if (rests) change.restMove = TrailingMoveBytes(pty.Transcript());
  before.unknown = unknownBefore;
  before.leftByProgram = true;
  change.limit = LimitFor(before, now, what);
  if (after != nullptr) *after = std::move(now);
  return change;
}

// Milliseconds from writing the key until the screen shows `expected`, or else until the
// last byte before the output settled.
double MoveLatencyMs(PtySession& pty, test::Key key, const Snapshot& expected) {
  const auto start = SteadyClock::now();
  Press(pty, key, "a move");
  auto last = start;
  for (;;) {
    if (ScreenShows(pty, expected)) return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    const auto now = SteadyClock::now();
    if (now - start > kMoveTimeout || (last > start && now - last > kQuiet)) break;
    if (pty.Pump(5ms) > 0) last = SteadyClock::now();
  }
  return std::chrono::duration<double, std::milli>(last - start).count();
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// ---- the figures ----

enum Figure {
  kFirstScreen, kTitleToList, kMove, kEnd, kHome, kPageDown, kQueued, kRepaint, kRepaintBack, kClosing,
  kRestMove, kRestEnd, kRestHome, kRestPageDown, kRestQueued,
  kLatencyMedian, kLatencyP99, kMoveProcessorUs, kSession, kSessionToList, kSessionToPrompt,
  kIdleMs, kSaverMs, kSaverPercent, kClosingMs, kSaverWakeups,
  kWindowIdleMs, kWindowIdleWakeups, kWindowSaverPercent, kWindowSaverWakeups,
  kPeakMb, kFigureCount
};

struct Column {
  std::string name;
  std::optional<double> value[kFigureCount];
  std::optional<double> limit[kFigureCount];  // the limit for the same change of this program's screen
  // The lowest and the highest of the rounds' figures, where there was more than one round.
  std::optional<std::pair<double, double>> spread[kFigureCount];
  std::vector<double> latencies;  // every timed move of the round, ms
  bool floor = false;
  std::string failure;  // why the figures stop, if they do
  std::vector<std::string> notes;
};

struct Subject {
  std::string name;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  bool ours = false;
  std::function<bool(const PtySession&)> firstScreenDone;
  bool floor = false;  // the floor program (MeasureFloor)
};

std::vector<std::string> AgeLabelsUtf8() {
  std::vector<std::string> labels;
  for (int a = 1; a <= 14; ++a) labels.push_back(Cp866ToUtf8(AgeGroupLabel(a)));
  return labels;
}

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = (end == start ? std::string(".") : dirs.substr(start, end - start)) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// The whole list session over a 9600-baud line, as the user sees it: from the start to
// the list (for the program its title screen and the key that leaves it), 13 Downs, 13
// Ups, and from Esc to the shell prompt (for the program its closing drawing, the key
// after it and its leaving bytes), each key once the screen before has been sent. Each
// step takes the longer of its bytes over the line and the time the program itself took
// to send them (the closing drawing is paced by the program).
void MeasureSession(const Subject& subject, const std::filesystem::path& dir, Column& column) {
  PtySession pty;
  pty.SetLineSpeed(B9600);  // as the line tells every program its speed
  double seconds = 0;
  auto step = [&](const std::function<void()>& act, Ms quiet) {
    pty.ResetBytesReceived();
    const auto start = SteadyClock::now();
    auto last = start;
    act();
    for (auto quietSince = SteadyClock::now(); SteadyClock::now() - quietSince < quiet;) {
      if (pty.Pump(5ms) > 0) last = quietSince = SteadyClock::now();
      if (SteadyClock::now() - start > kScreenTimeout) HarnessError("the session never fell quiet", &pty);
    }
    const double sent = std::chrono::duration<double>(last - start).count();
    seconds += std::max(static_cast<double>(pty.BytesReceived()) / kLineBytesPerSecond, sent);
  };
  // The last step ends at the shell prompt, when the program has ended: its leaving bytes
  // and whatever it waits for first (a peer's wait to tell Esc from a longer key) count.
  auto stepToPrompt = [&](const std::function<void()>& act) {
    pty.ResetBytesReceived();
    const auto start = SteadyClock::now();
    act();
    while (pty.IsRunning()) {
      if (pty.Pump(5ms) == 0) std::this_thread::sleep_for(1ms);
      if (SteadyClock::now() - start > kScreenTimeout) HarnessError("the program did not end", &pty);
    }
    const double took = std::chrono::duration<double>(SteadyClock::now() - start).count();
    while (pty.Pump() > 0) {
    }
    seconds += std::max(static_cast<double>(pty.BytesReceived()) / kLineBytesPerSecond, took);
  };
  step([&] {
    pty.Start(subject.argv, dir, 25, 80, subject.env);
    if (!pty.WaitFor(subject.firstScreenDone, kScreenTimeout)) HarnessError("no first screen", &pty);
  }, kQuiet);
  if (subject.ours) {
    step([&] {
      pty.Send(" ");
      if (!pty.WaitForText(kAgeListTitle, kScreenTimeout)) HarnessError("no age list", &pty);
    }, kQuiet);
  }
  column.value[kSessionToList] = seconds;
  for (int i = 0; i < 2 * kSessionMoves; ++i)
    step([&] { Press(pty, i < kSessionMoves ? Key::Down : Key::Up, "a move"); }, kSessionQuiet);
  const double beforeEsc = seconds;
  if (subject.ours) {
    step([&] { Press(pty, Key::Escape, "Esc"); }, kQuiet);  // the closing drawing, then it waits
    stepToPrompt([&] { pty.Send(" "); });                     // for the key that ends the program
  } else {
    stepToPrompt([&] { Press(pty, Key::Escape, "Esc"); });
  }
  column.value[kSessionToPrompt] = seconds - beforeEsc;
  column.value[kSession] = seconds;
}

// Measures one program, and the limit for each of its changes of screen. Figures
// measured before a failure are kept; the failure is noted.
void MeasureSubject(const Subject& subject, const std::filesystem::path& dir, Column& column) {
  auto& v = column.value;
  auto limit = [&column](Figure f, const Change& c) { column.limit[f] = c.limit; };
  PtySession pty;
  gSession.clear();
  pty.Start(subject.argv, dir, 25, 80, subject.env);
  if (!pty.WaitFor(subject.firstScreenDone, kScreenTimeout)) HarnessError("no first screen", &pty);
  WaitQuiet(pty, "first screen");
  Show(pty, subject.name + ": first screen");
  Dump(gSubject, "the first screen", pty.Transcript());
  v[kFirstScreen] = static_cast<double>(pty.BytesReceived());
  column.limit[kFirstScreen] = LimitFor(BlankTerminal(25, 80), TakeSnapshot(pty), "the first screen");

  if (subject.ours) {
    const Change list = Measure(pty, "title to age list", [&] {
      pty.Send(" ");  // any key leaves the title screen
      if (!pty.WaitForText(kAgeListTitle, kScreenTimeout)) HarnessError("no age list", &pty);
    }, false, nullptr, kQuiet, true);
    v[kTitleToList] = list.bytes;
    limit(kTitleToList, list);
  }
  const Snapshot top = TakeSnapshot(pty);  // the first item selected

  Snapshot second;
  const bool rests = subject.ours;  // the program's cursor rests on the selected item
  const Change move = Measure(pty, "Down", [&] { Press(pty, Key::Down, "Down"); }, false, &second, kQuiet, rests);
  if (SameCells(top, second)) HarnessError("Down changed nothing on the screen", &pty);
  v[kMove] = move.bytes;
  limit(kMove, move);
  if (rests) v[kRestMove] = move.restMove;

  std::vector<double>& latencies = column.latencies;
  constexpr int kFloorMove = 10;  // an Up, once the moves before have settled the terminal's state
  const double movesStart = ProcessorMs(pty.Pid());
  for (int i = 0; i < kTimedMoves; ++i) {
    const bool up = i % 2 == 0;  // from the second item: up, down, up, ...
    if (subject.ours && !gFloor && i == kFloorMove) {
      gFloor = FloorBytes{gSession + pty.Transcript(), {}, {}};
      pty.ClearTranscript();
    }
    latencies.push_back(MoveLatencyMs(pty, up ? Key::Up : Key::Down, up ? top : second));
    pty.WaitForQuiet(kMoveQuiet, kScreenTimeout);
    if (gFloor && gFloor->up.empty() && i == kFloorMove) gFloor->up = pty.Transcript(), pty.ClearTranscript();
    if (gFloor && gFloor->down.empty() && i == kFloorMove + 1) gFloor->down = pty.Transcript();
  }
  v[kMoveProcessorUs] = (ProcessorMs(pty.Pid()) - movesStart) * 1000.0 / kTimedMoves;
  v[kLatencyMedian] = Percentile(latencies, 0.5);
  v[kLatencyP99] = Percentile(latencies, 0.99);
  Press(pty, Key::Up, "Up");
  WaitQuiet(pty, "back to the first item");

  const Change end = Measure(pty, "End", [&] { Press(pty, Key::End, "End"); }, false, nullptr, kQuiet, rests);
  v[kEnd] = end.bytes;
  limit(kEnd, end);
  const Change home = Measure(pty, "Home", [&] { Press(pty, Key::Home, "Home"); }, false, nullptr, kQuiet, rests);
  v[kHome] = home.bytes;
  limit(kHome, home);
  const Change pageDown =
      Measure(pty, "PgDn", [&] { Press(pty, Key::PageDown, "PgDn"); }, false, nullptr, kQuiet, rests);
  v[kPageDown] = pageDown.bytes;
  limit(kPageDown, pageDown);
  if (rests) v[kRestEnd] = end.restMove, v[kRestHome] = home.restMove, v[kRestPageDown] = pageDown.restMove;
  Press(pty, Key::Home, "Home");
  WaitQuiet(pty, "back to the first item");

  {
    // Key repeat over a slow line: ten Downs in one write.
    std::string downs;
    for (int i = 0; i < kQueuedDowns; ++i) downs += pty.EncodedKey(Key::Down);
    const Change queued = Measure(pty, "10 Downs queued", [&] {
      if (!pty.Send(downs)) HarnessError("cannot send the queued Downs", &pty);
    }, false, nullptr, kQuiet, rests);
    v[kQueued] = queued.bytes;
    limit(kQueued, queued);
    if (rests) v[kRestQueued] = queued.restMove;
    Press(pty, Key::Home, "Home");
    WaitQuiet(pty, "back to the first item");
  }

  {
    const double before = ProcessorMs(pty.Pid());
    PumpFor(pty, kKeyWait);
    v[kIdleMs] = ProcessorMs(pty.Pid()) - before;
  }

  const Change repaint =
      Measure(pty, "resize", [&] { pty.Resize(kResizeRows, kResizeCols); }, true, nullptr, kResizeQuiet, rests);
  // A program that does not answer a resize sends nothing: no repaint to count.
  if (repaint.bytes > 0) {
    v[kRepaint] = repaint.bytes;
  } else {
    column.notes.push_back("sent nothing after the resize");
  }
  limit(kRepaint, repaint);
  // From the common 80 x 24 (the too-small notice) back to 80 x 25.
  pty.Resize(24, 80);
  WaitQuiet(pty, "resize to 80x24", kResizeQuiet);
  const Change back = Measure(pty, "resize back", [&] { pty.Resize(25, 80); }, true, nullptr, kResizeQuiet, rests);
  if (back.bytes > 0) {
    v[kRepaintBack] = back.bytes;
  } else {
    column.notes.push_back("sent nothing after the resize back to 80x25");
  }
  limit(kRepaintBack, back);

  if (subject.ours) {
    const Snapshot list = TakeSnapshot(pty);
    Press(pty, Key::F2, "F2");
    if (!pty.WaitFor([](const PtySession& p) { return !p.Find(kAgeListTitle); }, kScreenTimeout)) {
      HarnessError("F2 opened no screen saver", &pty);
    }
    PumpFor(pty, kSaverSettle);
    const double cpu = ProcessorMs(pty.Pid());
    const double switches = ContextSwitches(pty.Pid());
    const auto start = SteadyClock::now();
    PumpFor(pty, kSaverSpan);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    v[kSaverMs] = ProcessorMs(pty.Pid()) - cpu;
    v[kSaverPercent] = *v[kSaverMs] / 10.0 / seconds;  // ms a second, in % of one core
    v[kSaverWakeups] = (ContextSwitches(pty.Pid()) - switches) / seconds;
    Show(pty, "screen saver");
    if (pty.Find(kAgeListTitle)) HarnessError("the screen saver ended by itself", &pty);
    pty.Send(" ");  // any key but F3 ends the saver
    if (!pty.WaitFor([&list](const PtySession& p) { return ScreenShows(p, list); }, kScreenTimeout)) {
      HarnessError("the saver did not give the list back", &pty);
    }
    WaitQuiet(pty, "after the saver");

    const double before = ProcessorMs(pty.Pid());
    const Change closing = Measure(pty, "closing drawing", [&] { Press(pty, Key::F10, "F10"); }, false);
    v[kClosingMs] = ProcessorMs(pty.Pid()) - before;
    v[kClosing] = closing.bytes;
    limit(kClosing, closing);
    if (pty.Find(kAgeListTitle)) HarnessError("F10 did not start the closing drawing", &pty);
  }

  v[kPeakMb] = PeakResidentMb(pty.Pid());
  if (subject.ours) {
    pty.Send(" ");  // the key that ends the program
  } else {
    pty.Signal(SIGTERM);
  }
  if (!pty.WaitExit(5s)) pty.Signal(SIGKILL);
}

// The floor program: what the program sends for a move, sent by a program that does
// nothing else. It writes the start, then for each key that comes the next of Up and Down.
int FloorProgram(const std::string& startFile, const std::string& upFile, const std::string& downFile) {
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string start = slurp(startFile), moves[2] = {slurp(upFile), slurp(downFile)};
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  const auto send = [](const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (!send(start)) return 1;
  for (int next = 0;; next ^= 1) {
    char key[64];
    if (read(STDIN_FILENO, key, sizeof key) <= 0) return 0;
    if (!send(moves[next])) return 1;
  }
}

// The floor program's key to screen, as for the others: its Up and Down make the same two
// screens as the program's.
void MeasureFloor(const std::filesystem::path& dir, Column& column) {
  if (!gFloor || gFloor->up.empty() || gFloor->down.empty()) {
    column.failure = "the program's moves were not recorded";
    return;
  }
  const std::filesystem::path files[3] = {dir / "floor.start", dir / "floor.up", dir / "floor.down"};
  std::ofstream(files[0], std::ios::binary) << gFloor->start;
  std::ofstream(files[1], std::ios::binary) << gFloor->up;
  std::ofstream(files[2], std::ios::binary) << gFloor->down;
  PtySession pty;
  pty.Start({gSelf.string(), "--floor-program", files[0].string(), files[1].string(), files[2].string()}, dir, 25, 80,
            test::DefaultTerminalEnvironment());
  WaitQuiet(pty, "the floor's first screen");
  const Snapshot second = TakeSnapshot(pty);
  Press(pty, Key::Up, "Up");
  WaitQuiet(pty, "the floor's Up");
  const Snapshot top = TakeSnapshot(pty);
  if (SameCells(top, second)) HarnessError("the floor program's Up changed nothing", &pty);
  Press(pty, Key::Down, "Down");
  WaitQuiet(pty, "the floor's Down");
  const double movesStart = ProcessorMs(pty.Pid());
  for (int i = 0; i < kTimedMoves; ++i) {
    const bool up = i % 2 == 0;
    column.latencies.push_back(MoveLatencyMs(pty, up ? Key::Up : Key::Down, up ? top : second));
    pty.WaitForQuiet(kMoveQuiet, kScreenTimeout);
  }
  column.value[kMoveProcessorUs] = (ProcessorMs(pty.Pid()) - movesStart) * 1000.0 / kTimedMoves;
  column.value[kLatencyMedian] = Percentile(column.latencies, 0.5);
  column.value[kLatencyP99] = Percentile(column.latencies, 0.99);
  pty.Signal(SIGTERM);
  if (!pty.WaitExit(5s)) pty.Signal(SIGKILL);
}

// ---- the table ----

// The program in its window on a private X display: processor time and wakeups while it
// waits for a key, and in its screen saver, as for the terminal.
void MeasureWindow(const std::filesystem::path& dir, Column& column) {
  test::XvfbServer xvfb;
  if (xvfb.Display().empty()) {
    column.notes.push_back("window not measured: no Xvfb");
    return;
  }
  test::WindowProgram window(dir, xvfb.Display());
  if (!window.WaitForWindow(10s)) HarnessError("the window did not open");
  if (!window.WaitForText("Когда прочтете", 10s)) HarnessError("the window shows no title screen");
  window.Key("space");
  if (!window.WaitForText("Выбеpите возpаст", 10s)) HarnessError("the window shows no age list");
  std::this_thread::sleep_for(kSaverSettle);
  auto measure = [&](Ms span, double& ms, double& wakeups, double& seconds) {
    const double cpu = ProcessorMs(window.Pid());
    const double switches = ContextSwitches(window.Pid());
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(span);
    seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    ms = ProcessorMs(window.Pid()) - cpu;
    wakeups = ContextSwitches(window.Pid()) - switches;
  };
  double ms = 0, wakeups = 0, seconds = 0;
  measure(kKeyWait, ms, wakeups, seconds);
  column.value[kWindowIdleMs] = ms;
  column.value[kWindowIdleWakeups] = wakeups;
  window.Key("F2");
  if (!window.WaitFor([](const test::WindowProgram& w) { return !w.Find("Выбеpите возpаст").has_value(); }, 10s))
    HarnessError("F2 opened no screen saver in the window");
  std::this_thread::sleep_for(kSaverSettle);
  measure(kSaverSpan, ms, wakeups, seconds);
  column.value[kWindowSaverPercent] = ms / 10.0 / seconds;
  column.value[kWindowSaverWakeups] = wakeups / seconds;
  window.Key("space");
  window.Key("Escape");
  window.Signal(SIGTERM);
  window.WaitExit(5s);
}

struct Row {
  Figure figure;
  const char* text;
  const char* format;
  std::optional<double> target;  // at most this
  bool notAbovePeers;            // and no more than any peer's figure
  const char* targetText;
  std::optional<Figure> notAbove = std::nullopt;  // and no more than this figure of the same program
  std::optional<Figure> plus = std::nullopt;      // the target raised by this figure of the same program
  double ofLimit = 0;  // and at most this many times the limit (0: no such target)
  double ofFloor = 0;  // and at most this many times the floor program's figure (0: none)
};

// Pads to `width` characters (UTF-8 counted by code point).
std::string Pad(const std::string& s, std::size_t width, bool right) {
  std::size_t length = 0;
  for (unsigned char c : s) length += (c & 0xC0) != 0x80;
  const std::string fill(width > length ? width - length : 0, ' ');
  return right ? fill + s : s + fill;
}

// The limit must be a floor: where a program sent fewer bytes for the very change the
// limit was found for, the search missed a shorter way and its figure is no floor.
bool LimitHolds(const Column& c, Figure f) {
  return c.limit[f] && (!c.value[f] || *c.limit[f] <= *c.value[f]);
}

void PrintTable(const std::vector<Column>& columns, std::size_t oursCount) {
  const std::vector<Row> rows = {
      {kFirstScreen, "bytes: first screen (title / menu)", "%.0f", 952, false, "<= 952"},
      {kTitleToList, "bytes: title to age list", "%.0f", std::nullopt, false, "<= 1.05 limit", std::nullopt,
       std::nullopt, 1.05},
      {kMove, "bytes: one list move (Down)", "%.0f", 58, true, "<= 58+rest,peer", std::nullopt, kRestMove},
      {kRestMove, "  of them the cursor's rest on the item", "%.0f", std::nullopt, false, ""},
      {kEnd, "bytes: End (item 1 to 14)", "%.0f", 66, false, "<= 66 + rest", std::nullopt, kRestEnd},
      {kRestEnd, "  of them the cursor's rest on the item", "%.0f", std::nullopt, false, ""},
      {kHome, "bytes: Home (item 14 to 1)", "%.0f", 63, false, "<= 63 + rest", std::nullopt, kRestHome},
      {kRestHome, "  of them the cursor's rest on the item", "%.0f", std::nullopt, false, ""},
      {kPageDown, "bytes: PgDn (item 1 to 14)", "%.0f", 66, false, "<= 66 + rest", std::nullopt, kRestPageDown},
      {kRestPageDown, "  of them the cursor's rest on the item", "%.0f", std::nullopt, false, ""},
      {kQueued, "bytes: 10 Downs queued in one write", "%.0f", 57, false, "<= 57 + rest", std::nullopt, kRestQueued},
      {kRestQueued, "  of them the cursor's rest on the item", "%.0f", std::nullopt, false, ""},
      {kRepaint, "bytes: full repaint, resize to 100x30", "%.0f", std::nullopt, false, "<= 1.1 limit", std::nullopt,
       std::nullopt, 1.1},
      {kRepaintBack, "bytes: full repaint, 80x24 back to 80x25", "%.0f", std::nullopt, false, "<= 1.05 limit",
       std::nullopt, std::nullopt, 1.05},
      {kClosing, "bytes: closing drawing", "%.0f", 500, false, "<= 500"},
      {kLatencyMedian, "key to screen, median of all moves, ms", "%.3f", std::nullopt, false, "<= 1.1 floor",
       std::nullopt, std::nullopt, 0, 1.1},
      {kLatencyP99, "key to screen, p99 of all moves, ms", "%.3f", std::nullopt, true, "<= peers"},
      {kMoveProcessorUs, "processor per list move, us", "%.1f", std::nullopt, false, ""},
      {kSession, "whole list session at 9600 baud, s", "%.2f", std::nullopt, true, "<= peers"},
      {kSessionToList, "  of it from the start to the list", "%.2f", std::nullopt, false, ""},
      {kSessionToPrompt, "  of it from Esc to the shell prompt", "%.2f", std::nullopt, false, ""},
      {kIdleMs, "processor over a 5 s key wait, ms", "%.2f", 0.5, false, "~0"},
      {kSaverMs, "processor in the saver over 5 s, ms", "%.1f", std::nullopt, false, ""},
      {kSaverPercent, "  the same, % of one core", "%.2f", 0.5, false, "<= 0.5"},
      {kSaverWakeups, "wakeups a second in the saver", "%.1f", 60, false, "<= 60"},
      {kClosingMs, "processor during the closing drawing, ms", "%.1f", std::nullopt, false, ""},
      {kWindowIdleMs, "window: processor over a 5 s key wait, ms", "%.2f", 0.5, false, "~0"},
      {kWindowIdleWakeups, "window: wakeups over a 5 s key wait", "%.0f", 0, false, "0"},
      {kWindowSaverPercent, "window: saver, % of one core", "%.2f", std::nullopt, false, "<= terminal", kSaverPercent},
      {kWindowSaverWakeups, "window: wakeups a second in the saver", "%.1f", std::nullopt, false, "<= terminal",
       kSaverWakeups},
      {kPeakMb, "peak memory (VmHWM), MB", "%.2f", std::nullopt, true, "<= peers"},
  };
  auto text = [](std::optional<double> v, const char* format) {
    if (!v) return std::string("—");
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return std::string(buffer);
  };
  constexpr std::size_t kFigureWidth = 42, kWidth = 12;
  std::string header = Pad("figure", kFigureWidth, false);
  for (const Column& c : columns) header += " " + Pad(c.name, kWidth, true);
  header += " " + Pad("limit", kWidth, true) + "  " + Pad("target", 14, false) + " met" + "  rounds (lowest-highest)";
  std::printf("\n%s\n%s\n", header.c_str(), std::string(header.size(), '-').c_str());
  int missed = 0;
  for (const Row& row : rows) {
    std::string line = Pad(row.text, kFigureWidth, false);
    for (const Column& c : columns) line += " " + Pad(text(c.value[row.figure], row.format), kWidth, true);
    const Column& first = columns[0];
    const bool noFloor = first.limit[row.figure] && !LimitHolds(first, row.figure);
    line += " " + Pad(noFloor ? std::string("not found") : text(first.limit[row.figure], "%.0f"), kWidth, true);
    line += "  " + Pad(row.targetText, 14, false);
    // Figures are compared as printed: a difference finer than the figure's precision (a
    // wakeup in ten seconds, ten microseconds of latency) is none that was measured.
    const auto printed = [&](std::optional<double> v) -> std::optional<double> {
      if (!v) return v;
      return std::stod(text(v, row.format));
    };
    const std::optional<double> ours = printed(columns[0].value[row.figure]);
    if (row.target || row.notAbovePeers || row.notAbove || row.ofLimit > 0 || row.ofFloor > 0) {
      bool met = ours.has_value();
      if (met && row.ofLimit > 0) {
        const std::optional<double> floor = printed(columns[0].limit[row.figure]);
        met = floor && LimitHolds(columns[0], row.figure) && *ours <= row.ofLimit * *floor;
      }
      if (met && row.target) {
        const std::optional<double> raise = row.plus ? printed(columns[0].value[*row.plus]) : std::optional<double>(0);
        met = *ours <= *row.target + raise.value_or(0);
      }
      // Against another figure: "NO" only where the rounds of the two do not overlap; a
      // higher figure within the spread is no difference that was measured ("~").
      bool withinSpread = false;
      const auto compare = [&](const Column& a, const Column& b, Figure fa, Figure fb) {
        const std::optional<double> mine = printed(a.value[fa]), theirs = printed(b.value[fb]);
        if (!mine || !theirs || *mine <= *theirs) return true;
        if (a.spread[fa] && b.spread[fb] && a.spread[fa]->first <= b.spread[fb]->second) {
          withinSpread = true;
          return true;
        }
        return false;
      };
      if (met && row.notAbove) {
        met = columns[0].value[*row.notAbove].has_value() && compare(columns[0], columns[0], row.figure, *row.notAbove);
      }
      if (met && row.notAbovePeers) {
        for (std::size_t i = oursCount; i < columns.size(); ++i)
          if (!columns[i].floor) met = compare(columns[0], columns[i], row.figure, row.figure) && met;
      }
      if (met && row.ofFloor > 0) {
        const auto floor = std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.floor; });
        const std::optional<double> theirs = floor == columns.end() ? std::nullopt : printed(floor->value[row.figure]);
        met = theirs.has_value();
        if (met && *ours > row.ofFloor * *theirs) {
          met = columns[0].spread[row.figure] && floor->spread[row.figure] &&
                columns[0].spread[row.figure]->first <= row.ofFloor * floor->spread[row.figure]->second;
          withinSpread = met;
        }
      }
      if (!met) ++missed;
      line += met ? (withinSpread ? " ~  " : " yes") : " NO ";
    } else {
      line += "    ";
    }
    if (const auto& spread = columns[0].spread[row.figure]; spread && spread->first != spread->second)
      line += "  " + text(spread->first, row.format) + "-" + text(spread->second, row.format);
    std::printf("%s\n", line.c_str());
  }
  std::printf("\nThe program's figures are in its first column, compared with targets and peers as\n"
              "printed; against a peer or another figure \"NO\" only where the rounds do not overlap,\n"
              "\"~\" where the figure is higher but within the rounds' spread. The session at 9600 baud\n"
              "tells each program that speed as the line's (stty), counts each step at the longer of its\n"
              "bytes over the line and the time it took, and ends at the shell prompt, once the program\n"
              "has ended. The floor\n"
              "program sends the program's own bytes for a move, recorded beforehand, and does nothing else.\n"
              "The limit is the least found for the program's own change of screen\n"
              "(bench/terminal_limit.cpp), proven on a terminal emulator.\n"
              "\"—\": not measured, or not offered by that program; \"not found\": the search found no\n"
              "sequence as short as the program's own, so it gives no floor there.\n"
              "The limit's rules: it starts from the cursor where the terminal has it and from any\n"
              "colour on a screen the program drew; a cell counts as it shows, reverse video over two\n"
              "colours being the two swapped (SGR 7/27 or the colours); moves are CUP, VPA, CHA, the\n"
              "relative ones, CR, BS, LF, reverse index (ESC M) and tabs (HT, CHT, CBT) at the default\n"
              "stops every 8 columns; blanks may be erased (ECH, EL) or the screen cleared (ED 2).\n");

  // Each program draws screens of its own: its figures beside the limit for its own changes.
  std::printf("\nEach program's bytes / the limit for the same change of its own screen:\n");
  std::string head = Pad("figure", kFigureWidth, false);
  for (const Column& c : columns) head += " " + Pad(c.name, kWidth + 2, true);
  std::printf("%s\n%s\n", head.c_str(), std::string(head.size(), '-').c_str());
  int below = 0;
  for (const Row& row : rows) {
    if (row.figure > kClosing) continue;
    std::string line = Pad(row.text, kFigureWidth, false);
    for (const Column& c : columns) {
      std::string cell = text(c.value[row.figure], "%.0f") + " / " + text(c.limit[row.figure], "%.0f");
      if (c.limit[row.figure] && !LimitHolds(c, row.figure)) {
        cell += "!";
        ++below;
      }
      line += " " + Pad(cell, kWidth + 2, true);
    }
    std::printf("%s\n", line.c_str());
  }
  std::printf("%s\n", below == 0 ? "No program sent fewer bytes than the limit for its change."
                                 : (std::to_string(below) + " figure(s) marked ! are below the limit found: there the "
                                                             "limit is no floor.").c_str());
  for (const Column& c : columns) {
    for (const std::string& note : c.notes) std::printf("%s: %s\n", c.name.c_str(), note.c_str());
    if (!c.failure.empty()) std::printf("%s: measured until: %s\n", c.name.c_str(), c.failure.c_str());
  }
  std::printf("%s\n", missed == 0 ? "Every target met." : (std::to_string(missed) + " target(s) not met.").c_str());
}

// One program's rounds as one column: each figure the median of the rounds that measured
// it (latency over every move of every round), the spread the rounds' lowest and highest.
Column Combined(std::vector<Column>& perRound) {
  Column out;
  out.name = perRound.front().name;
  out.floor = perRound.front().floor;
  for (Column& c : perRound) {
    out.latencies.insert(out.latencies.end(), c.latencies.begin(), c.latencies.end());
    for (std::string& note : c.notes)
      if (std::find(out.notes.begin(), out.notes.end(), note) == out.notes.end()) out.notes.push_back(note);
    if (out.failure.empty()) out.failure = c.failure;
  }
  for (int f = 0; f < kFigureCount; ++f) {
    std::vector<double> values;
    for (const Column& c : perRound) {
      if (c.value[f]) values.push_back(*c.value[f]);
      if (!out.limit[f] && c.limit[f]) out.limit[f] = c.limit[f];
    }
    if (values.empty()) continue;
    out.value[f] = Percentile(values, 0.5);
    if (values.size() > 1) out.spread[f] = std::pair{*std::min_element(values.begin(), values.end()),
                                                      *std::max_element(values.begin(), values.end())};
  }
  if (!out.latencies.empty()) {
    out.value[kLatencyMedian] = Percentile(out.latencies, 0.5);
    out.value[kLatencyP99] = Percentile(out.latencies, 0.99);
  }
  return out;
}

Subject Ours(const std::string& name, const std::string& binary) {
  return {name, {binary}, test::DefaultTerminalEnvironment(), true,
          [](const PtySession& p) { return p.Find(kTitleLastText).has_value(); }};
}

// A peer shows exactly the fourteen labels, as the program does: whiptail without its tags,
// dialog with the labels as its tags and no items.
Subject Peer(const std::string& name, const std::string& path, const std::filesystem::path& dir) {
  const std::vector<std::string> labels = AgeLabelsUtf8();
  const bool dialog = name == "dialog";
  std::vector<std::string> argv = {path, dialog ? "--no-items" : "--notags", "--menu", kAgeListTitle, "22", "40", "14"};
  for (int a = 1; a <= 14; ++a) {
    if (!dialog) argv.push_back(std::to_string(a));
    argv.push_back(labels[static_cast<std::size_t>(a - 1)]);
  }
  std::vector<std::string> env = test::DefaultTerminalEnvironment();
  // Their built-in looks: no settings file of the user's.
  env.push_back("DIALOGRC=" + (dir / "dialogrc").string());
  env.push_back("NEWT_COLORS");
  env.push_back("NEWT_COLORS_FILE");
  return {name, argv, env, false, [labels](const PtySession& p) {
            return p.Find("Cancel") && std::all_of(labels.begin(), labels.end(), [&p](const std::string& l) {
                     return p.Find(l).has_value();
                   });
          }};
}

int Main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--floor-program") return FloorProgram(argv[2], argv[3], argv[4]);
  gSelf = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> compare;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--screens") {
      gShowScreens = true;
    } else if (arg == "--dump" && i + 1 < argc) {
      gDumpDir = argv[++i];
      std::filesystem::create_directories(gDumpDir);
    } else if (arg == "--compare" && i + 1 < argc) {
      compare.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--compare BINARY]... [--screens] [--dump DIR]\n", argv[0]);
      return 2;
    }
  }
  test::TempDir dir;
  dir.CopyData("baza.dat");
  { std::ofstream(dir / "dialogrc"); }

  std::vector<Subject> subjects = {Ours("vandorisema", VAND_BINARY)};
  for (std::size_t i = 0; i < compare.size(); ++i) {
    subjects.push_back(Ours(compare.size() == 1 ? "compared" : "compared " + std::to_string(i + 1), compare[i]));
  }
  const std::size_t oursCount = subjects.size();
  Subject floor;
  floor.name = "floor";
  floor.floor = true;
  subjects.push_back(floor);
  std::vector<Column> columns;
  for (const std::string peer : {"dialog", "whiptail"}) {
    if (const auto path = FindOnPath(peer)) {
      subjects.push_back(Peer(peer, *path, dir.Path()));
    } else {
      Column missing;
      missing.name = peer;
      missing.notes.push_back("not installed");
      columns.push_back(missing);  // placed after the others below
    }
  }
  // Every program in every round, in turn (each round starting with the next one), and the
  // window right after the terminal, so that both savers meet the same spell of the machine.
  std::vector<std::vector<Column>> rounds(subjects.size(), std::vector<Column>(kRounds));
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(round)) % subjects.size();
      const Subject& subject = subjects[i];
      Column& column = rounds[i][static_cast<std::size_t>(round)];
      std::fprintf(stderr, "round %d of %d: measuring %s ...\n", round + 1, kRounds, subject.name.c_str());
      column.name = subject.name;
      column.floor = subject.floor;
      gSubject = subject.name;
      try {
        if (subject.floor) {
          MeasureFloor(dir.Path(), column);
          continue;
        }
        MeasureSubject(subject, dir.Path(), column);
        if (subject.ours) MeasureWindow(dir.Path(), column);
        if (round == 0) MeasureSession(subject, dir.Path(), column);
      } catch (const std::exception& e) {
        column.failure = std::string(e.what()).substr(0, std::string(e.what()).find('\n'));
        std::fprintf(stderr, "%s: %s\n", subject.name.c_str(), e.what());
      }
    }
  }
  std::vector<Column> measured;
  for (std::vector<Column>& perRound : rounds) measured.push_back(Combined(perRound));
  measured.insert(measured.end(), columns.begin(), columns.end());
  std::printf("\nIn an 80 x 25 pseudo-terminal, TERM=xterm-256color; dialog (--no-items) and whiptail (--notags)\n"
              "--menu showing the same 14 age groups and nothing else. Bytes from the key until the program\n"
              "falls quiet. %d rounds, every program once in each, in turn; a figure is the median of the\n"
              "rounds (latency: of all %d moves), with the rounds' lowest and highest beside it.\n",
              kRounds, kRounds * kTimedMoves);
  PrintTable(measured, oursCount);
  return measured[0].failure.empty() ? 0 : 1;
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
