// A key storm: the real program in a pseudo-terminal fed a long, seeded, random mix of every
// key it knows except those that end it (Esc, F10, Alt+0, Ctrl+C), with now and then a burst
// of window resizes. Afterwards it must still run, have written no crash report, hold its
// memory and files steady and still compute a sodium consultation right.
//
// SOAK_SECONDS sets the length of the storm (12 s unless set), SOAK_SEED the seed;
// SOAK_KEYS=n replays exactly the first n keys of the seed's storm, whatever time they take.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/consultation_keys.h"
#include "support/fixtures.h"
#include "support/program_end.h"
#include "support/pty_session.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr unsigned long long kDefaultSeed = 20240611;

// Under AddressSanitizer the resident size also holds the sanitizer's own books (freed
// blocks in quarantine, a stack trace for every new allocation site), which grow with every
// new path through the program; there a leak is LeakSanitizer's to find, at the exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr double kDefaultSeconds = 12;

std::optional<unsigned long long> EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::strtoull(text, nullptr, 10);
}

// One key of the storm: a key the terminal encodes in the program's modes, or raw bytes.
struct StormKey {
  std::optional<Key> key;
  std::string bytes;
  std::string Describe() const {
    static constexpr const char* kNames[] = {
        "Up", "Down", "Left", "Right", "Home", "End", "Ins", "Del", "PgUp", "PgDn", "Enter", "Tab", "Backspace",
        "Esc", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    };
    if (key) return kNames[static_cast<int>(*key)];
    std::string out = "\"";
    for (unsigned char c : bytes) {
      if (c < 32 || c == 127) {
        static const char hex[] = "0123456789abcdef";
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + "\"";
  }
};

// The storm's keys, all from the seed. No Esc, F10, Alt+0 or Ctrl+C, so the program never
// ends; no other control character either (Ctrl+Z, Ctrl+S and the like belong to the
// terminal, not to the program). A "/" comes only after two digits sent with it: one key
// may be taken by a box or the screen saver on the way into the file-name prompt, but never
// two, so a typed name can neither start at the root nor climb out with "../".
class KeyStorm {
 public:
  explicit KeyStorm(unsigned long long seed) : random_(seed) {}

  StormKey Next() {
    const int pick = Uniform(0, 199);
    if (pick < 24) return Named(Pick({Key::Up, Key::Down}));
    if (pick < 30) return Named(Pick({Key::Left, Key::Right}));
    if (pick < 38) return Named(Pick({Key::Home, Key::End}));
    if (pick < 46) return Named(Pick({Key::PageUp, Key::PageDown}));
    if (pick < 48) return Named(Pick({Key::Insert, Key::Delete}));
    if (pick < 62) return Named(Key::Enter);
    if (pick < 64) return Named(Key::F1);
    if (pick < 67) return Named(Key::F2);
    if (pick < 69) return Named(Key::F3);
    if (pick < 70) {
      // Other encodings of F1 to F3 that terminals send, Alt+1 to Alt+3 among them.
      return Bytes(Pick<std::string>({"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[[A", "\x1b[[B", "\x1b[[C",
                                      "\x1b[1P", "\x1b[1Q", "\x1b[1R", "\x1b" "1", "\x1b" "2", "\x1b" "3"}));
    }
    if (pick < 74) {
      return Named(Pick({Key::F4, Key::F5, Key::F6, Key::F7, Key::F8, Key::F9, Key::F11, Key::F12}));
    }
    if (pick < 86) return Named(Key::Backspace);
    if (pick < 88) return Named(Key::Tab);
    if (pick < 184) return Bytes(Character());
    return Bytes(Typed());
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return *(choices.begin() + Uniform(0, static_cast<int>(choices.size()) - 1));
  }
  static StormKey Named(Key k) { return {k, {}}; }
  static StormKey Bytes(std::string b) { return {std::nullopt, std::move(b)}; }

  std::string Digit() { return std::string(1, static_cast<char>('0' + Uniform(0, 9))); }

  // One typed character as the terminal sends it (UTF-8).
  std::string Character() {
    const int pick = Uniform(0, 99);
    if (pick < 30) return Digit();
    if (pick < 38) return ".";
    if (pick < 48) return Pick<std::string>({"+", "-", "*"});
    if (pick < 52) return Digit() + Digit() + "/";
    if (pick < 68) return std::string(1, static_cast<char>((Uniform(0, 1) ? 'a' : 'A') + Uniform(0, 25)));
    if (pick < 88) {
      return Pick<std::string>({"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
                                "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
                                "ё", "Ё", "А", "Ж", "Я", "№", "░", "╬"});
    }
    if (pick < 96) return " ";
    return Pick<std::string>({"€", "中", "ÿ"});  // not in code page 866: refused
  }

  // A whole answer ended by Enter: plausible and implausible numbers, and names. A third of
  // them first take back what was typed before, as a user correcting an answer would, so
  // that the dialogue gets on to its later steps.
  std::string Typed() {
    std::string text = Uniform(0, 2) == 0 ? std::string(30, '\x7f') : std::string();
    const int pick = Uniform(0, 99);
    if (pick < 50) {
      text += Pick<std::string>({"70", "12", "130", "3.5", "2.0", "0.81", "300", "24.9", "250", "0", "0.8",
                                 "300.1", "25", "-3", "1e39", "12,5", "7 0", "70 kg", "9e99", "5"});
    } else if (pick < 60) {
      text += Pick<std::string>({".", "..", "result.txt", "отчет.txt", "a5/b", "1234567890123", "123456789012"});
    } else {
      const int length = Uniform(1, 14);
      for (int i = 0; i < length; ++i) text += Character();
    }
    return text + "\r";
  }

  std::mt19937_64 random_;
};

// The resident memory of a process, in kB; 0 once it is gone.
long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// The files a process holds open, by what they are.
std::vector<std::string> OpenFiles(pid_t pid) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    files.push_back(entry.path().filename().string() + " " + std::filesystem::read_symlink(entry.path(), ec).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

long Median(std::vector<long> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The program's side of the terminal, to see how much typed input it has not read yet.
class InputQueue {
 public:
  explicit InputQueue(pid_t pid)
      : fd_(::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK)) {}
  ~InputQueue() { Close(); }
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;
  // Bytes typed but not read; 0 when that cannot be told.
  int Pending() const {
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
  }
  // Held open, the terminal would not hang up when the program ends.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool Usable() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether the program is blocked waiting for a key: in poll() on the terminal with no
// timeout, not in a pause, a tone, or the wait for the printer. Only then does the screen
// show what the next key will reach.
bool WaitingForKey(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long long number = -1;
  std::string a0, a1, a2;
  if (!(in >> number >> a0 >> a1 >> a2)) return false;
  const unsigned long long timeout = std::strtoull(a2.c_str(), nullptr, 16);
#if defined(__x86_64__)
  return (number == 7 && timeout == 0xffffffffULL) || (number == 271 && timeout == 0);  // poll, ppoll
#elif defined(__aarch64__)
  return number == 73 && timeout == 0;  // ppoll
#else
  return false;  // numbers not known here: SystemCallVisible says no
#endif
}

// Whether this machine lets the test see a process's system call (Linux /proc, with the
// right to look at its own child, and poll's numbers known).
bool SystemCallVisible(pid_t pid) {
#if !defined(__x86_64__) && !defined(__aarch64__)
  return false;
#endif
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  return static_cast<bool>(in >> first);
}

// What the screen shows, as far as driving the program safely needs to know it.
enum class Seen {
  Title, AnyKeyBox, Calculator, CalculatorChain, Help, Saver, ClosingDrawing, AgeList, BodyMass, Hours, IonList,
  Concentration, Results, OutputList, FileName, Other,
};
constexpr const char* kSeenNames[] = {
    "title", "alert", "calculator", "calculator chain", "help", "saver", "closing drawing", "age list",
    "body mass", "hours", "ion list", "concentration", "results", "output list", "file name", "other",
};
constexpr std::size_t kSeenCount = std::size(kSeenNames);

struct KeyStormSoak : ::testing::Test {
  void SetUp() override {
    work = dir.Path() / "run";
    std::filesystem::create_directories(work);
    dir.CopyData("baza.dat", "run");
    dir.CopyData("valthelp.dat", "run");
    // A printer of its own, so that no storm reaches a real one; every second sheet fails,
    // which the program explains before it starts over.
    const std::string flag = (dir / "bin/failed-last").string();
    const auto bin =
        StandInLp(dir, "if [ -e '" + flag + "' ]; then rm -f '" + flag + "'; exit 0; fi\n: > '" + flag + "'\nexit 1\n");
    const char* path = std::getenv("PATH");
    pty.Start({VAND_BINARY}, work, 25, 80,
              DefaultTerminalEnvironment({"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")}));
  }

  bool Shows(std::string_view text) const { return pty.Find(text).has_value(); }
  void Send(const StormKey& k) {
    if (k.key) {
      pty.SendKey(*k.key);
    } else {
      pty.Send(k.bytes);
    }
  }

  // Until the program has read every key sent, drawn what they brought and waits for the
  // next; the screen saver never waits, so there its screen is taken as it is (its way
  // out, any key, fits wherever the program may be). False if that does not come about.
  bool Settle(const InputQueue& queue) {
    const auto deadline = SteadyClock::now() + 10s;
    while (SteadyClock::now() < deadline && pty.IsRunning()) {
      if (queue.Pending() > 0) {
        pty.Pump(2ms);
        continue;
      }
      if (WaitingForKey(pty.Pid())) {
        // Blocked, so everything it drew is written: read it to the end.
        pty.WaitForQuiet(20ms, 1s);
        if (queue.Pending() == 0 && WaitingForKey(pty.Pid())) return true;
        continue;
      }
      pty.Pump(2ms);
      if (Classify() == Seen::Saver) return true;
    }
    return false;
  }

  Seen Classify() const {
    if (Shows("КАЛЬКУЛЯТОР")) {
      // The sign cell is blank exactly while the first number of a chain is typed: then
      // Esc closes the calculator, otherwise it only starts a new chain.
      return pty.Cell(22, 53).text == " " ? Seen::Calculator : Seen::CalculatorChain;
    }
    if (Shows("-движение по тексту")) return Seen::Help;
    if (Shows("Когда прочтете, нажмите любую клавишу !")) return Seen::Title;
    // A wrong-input alert or the explanation of a failure.
    if (Shows("Когда прочтете, нажмите любую клавишу!")) return Seen::AnyKeyBox;
    if (Shows("⢸") || Shows("⡇")) return Seen::ClosingDrawing;
    if (!Shows("ВАНДОРИСЕМА")) return Seen::Saver;
    if (Shows("Введите название файла?")) return Seen::FileName;
    if (Shows("Введите массу тела")) return Seen::BodyMass;
    if (Shows("На сколько часов")) return Seen::Hours;
    if (Shows("Введите концентpацию")) return Seen::Concentration;
    if (Shows("Выбеpите возpаст")) return Seen::AgeList;
    if (Shows("Для какого иона pасчет?")) return Seen::IonList;
    if (Shows("Сохpанить pезультаты в файле")) return Seen::OutputList;
    if (Shows("РЕЗУЛЬТАТЫ  РАСЧЕТОВ")) return Seen::Results;
    return Seen::Other;
  }

  static bool IsPrompt(Seen seen) {
    return seen == Seen::BodyMass || seen == Seen::Hours || seen == Seen::Concentration || seen == Seen::FileName;
  }

  // The key that leaves `seen` one step towards the age list without ever ending the
  // program (F10 and Esc in the age list would): nullopt in the age list itself.
  static std::optional<StormKey> WayBack(Seen seen) {
    switch (seen) {
      case Seen::Calculator:
      case Seen::CalculatorChain:
        return StormKey{std::nullopt, "\x1b"};
      case Seen::Title:
      case Seen::AnyKeyBox:
      case Seen::Saver:
        return StormKey{std::nullopt, "x"};
      case Seen::AgeList:
      case Seen::ClosingDrawing:
      case Seen::Other:
        return std::nullopt;
      default:
        // A prompt, a list step, the results, the help window. In a prompt the typed answer
        // is taken back first, so that F10 comes alone.
        if (IsPrompt(seen)) return StormKey{std::nullopt, std::string(80, '\x7f') + "\x1b[21~"};
        return StormKey{Key::F10, {}};
    }
  }

  // Sends a key meant for what the screen shows, then waits until the screen shows
  // something else, so that the next key cannot reach a step it was not meant for.
  bool SendAndSee(const StormKey& key, Seen seen, const InputQueue& queue) {
    Send(key);
    return pty.WaitFor([&](const PtySession&) { return Classify() != seen; }, 10s) && Settle(queue);
  }

  // A burst of window sizes, some too small, quicker than the program can follow, back at
  // 80 x 25 now and then and at the end. Afterwards the screen must be whole again: what it
  // showed before.
  bool ResizeBurst(std::mt19937_64& random, const InputQueue& queue) {
    const std::string before = pty.ScreenText();
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int count = uniform(2, 10);
    for (int i = 0; i < count; ++i) {
      if (uniform(0, 2) == 0) {
        pty.Resize(25, 80);
      } else {
        pty.Resize(uniform(10, 40), uniform(40, 120));
      }
      pty.Pump(std::chrono::milliseconds(uniform(0, 3)));
    }
    pty.Resize(25, 80);
    return pty.WaitFor([&](const PtySession& p) { return p.ScreenText() == before; }, 3s) && Settle(queue);
  }

  // From wherever the storm left the program back to the age list.
  bool BackToTheAgeList(const InputQueue& queue, std::string& log) {
    for (int step = 0; step < 60; ++step) {
      if (!Settle(queue)) return log += pty.IsRunning() ? " [no wait for a key]" : " [ended]", false;
      const Seen seen = Classify();
      log += std::string(" ") + kSeenNames[static_cast<int>(seen)];
      if (seen == Seen::AgeList) return true;
      const auto key = WayBack(seen);
      if (!key) return log += " [no way back]", false;
      if (!SendAndSee(*key, seen, queue)) return log += " [no change]", false;
    }
    return log += " [too many steps]", false;
  }

  TempDir dir;
  std::filesystem::path work;
  PtySession pty;
};

TEST_F(KeyStormSoak, TheProgramSurvivesAndStillComputesASodiumConsultation) {
  const unsigned long long seed = EnvironmentNumber("SOAK_SEED").value_or(kDefaultSeed);
  const auto replayKeys = EnvironmentNumber("SOAK_KEYS");
  const double seconds =
      EnvironmentNumber("SOAK_SECONDS") ? static_cast<double>(*EnvironmentNumber("SOAK_SECONDS")) : kDefaultSeconds;
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::Title));
  InputQueue queue(pty.Pid());
  if (!queue.Usable() || !SystemCallVisible(pty.Pid())) {
    GTEST_SKIP() << "the storm needs /proc to tell when the program waits for a key";
  }
  ASSERT_TRUE(Settle(queue));
  const std::vector<std::string> filesAtTitle = OpenFiles(pty.Pid());

  KeyStorm storm(seed);
  // Now and then the storm stops and, by what the screen shows, leaves the two windows
  // that only Esc or F10 closes or steps back with F10; that takes it through every step.
  std::mt19937_64 steering(seed ^ 0x5eed);
  std::deque<std::string> recent;  // the last keys, for the report of a failure
  std::vector<long> rss;
  unsigned long long sent = 0;
  std::size_t census[kSeenCount] = {};  // what the screen showed whenever the storm stopped
  int resizeBursts = 0;
  const auto start = SteadyClock::now();
  const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  auto nextSample = start;
  unsigned long long nextLook = 20;
  bool running = true;
  std::string trouble;
  for (;;) {
    if (replayKeys ? sent >= *replayKeys : SteadyClock::now() >= end) break;
    const StormKey key = storm.Next();
    Send(key);
    ++sent;
    recent.push_back(key.Describe());
    if (recent.size() > 40) recent.pop_front();
    // Never let either side of the terminal fill up: take the output, and let the program
    // catch up with what was typed.
    pty.Pump();
    while (queue.Pending() > 64) pty.Pump(2ms);
    const auto now = SteadyClock::now();
    if (now >= nextSample) {
      nextSample += 200ms;
      rss.push_back(ResidentKilobytes(pty.Pid()));
      if (!(running = pty.IsRunning())) break;
    }
    if (sent >= nextLook) {
      if (!Settle(queue)) {
        trouble = "the program did not come back to wait for a key";
        break;
      }
      Seen seen = Classify();
      ++census[static_cast<int>(seen)];
      if (seen != Seen::Saver && std::uniform_int_distribution<int>(0, 99)(steering) < 4) {
        ++resizeBursts;
        if (!ResizeBurst(steering, queue)) {
          trouble = std::string("the screen was not whole after resizing, at the ") +
                    kSeenNames[static_cast<int>(seen)];
          break;
        }
      }
      const int roll = std::uniform_int_distribution<int>(0, 99)(steering);
      auto isWindow = [](Seen s) { return s == Seen::Calculator || s == Seen::CalculatorChain || s == Seen::Help; };
      if (isWindow(seen) ? roll < 70 : roll < 20) {
        // Out of a window for good (the help may lie under the calculator), or one step back.
        for (int i = 0; i < 4; ++i) {
          const auto back = WayBack(seen);
          if (!back) break;
          if (!SendAndSee(*back, seen, queue)) {
            trouble = std::string("no change after the way back from ") + kSeenNames[static_cast<int>(seen)];
            break;
          }
          if (!isWindow(seen) || !isWindow(seen = Classify())) break;
        }
        if (!trouble.empty()) break;
      }
      nextLook = sent + std::uniform_int_distribution<unsigned>(5, 25)(steering);
    }
  }
  std::string lastKeys;
  for (const auto& k : recent) lastKeys += k + " ";
  const std::string replay = "seed " + std::to_string(seed) + ", " + std::to_string(sent) +
                             " keys (replay: SOAK_SEED=" + std::to_string(seed) + " SOAK_KEYS=" +
                             std::to_string(sent) + ")";
  std::printf("key storm: %s in %.1f s\n", replay.c_str(),
              std::chrono::duration<double>(SteadyClock::now() - start).count());
  SCOPED_TRACE(replay + "\nlast keys: " + lastKeys);
  std::string seenText;
  for (std::size_t i = 0; i < kSeenCount; ++i)
    if (census[i]) seenText += std::string(" ") + kSeenNames[i] + " " + std::to_string(census[i]);
  std::printf("screens seen:%s; %d bursts of resizes\n", seenText.c_str(), resizeBursts);

  ASSERT_TRUE(running && pty.IsRunning()) << "the program ended during the storm\n" << pty.ScreenText();
  ASSERT_EQ(trouble, "") << pty.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(work / "valt-!!!.err")) << "crash report written";

  // Memory: after the start-up quarter the resident size settles; the end of the storm
  // must not lie far above the middle of the second quarter.
  ASSERT_GE(rss.size(), 8u);
  const std::vector<long> secondQuarter(rss.begin() + static_cast<long>(rss.size() / 4),
                                        rss.begin() + static_cast<long>(rss.size() / 2));
  const long settled = Median(secondQuarter);
  std::printf("resident memory: first %ld kB, settled %ld kB, last %ld kB (%zu samples)\n", rss.front(), settled,
              rss.back(), rss.size());
  if (!kSanitized) {
    EXPECT_LE(rss.back(), settled + settled / 4) << "resident memory grew during the storm";
  }

  const auto files = std::distance(std::filesystem::directory_iterator(work), std::filesystem::directory_iterator());
  std::printf("files in the working directory: %ld\n", static_cast<long>(files));
  std::string way;
  ASSERT_TRUE(BackToTheAgeList(queue, way)) << way << "\n" << pty.ScreenText();
  SCOPED_TRACE("way back:" + way);
  // Waiting in the age list it holds the same files as on the title screen: whatever the
  // help, the saving and the printing opened has been closed again.
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const auto& f : v) out += f + "\n";
    return out;
  };
  EXPECT_EQ(join(OpenFiles(pty.Pid())), join(filesAtTitle));

  // A sodium consultation: "15 лет и более", 70 kg, 12 hours, 130 mmol/l, saved.
  ConsultationKeys sodium;
  sodium.fileName = "check.txt";
  ASSERT_TRUE(PlayConsultation(pty, sodium, ConsultationScreen::AgeList, ConsultationScreen::Results));
  Settle(queue);
  EXPECT_TRUE(ShowsSodiumResults(pty));
  ASSERT_TRUE(PlayConsultation(pty, sodium, ConsultationScreen::Results, ConsultationScreen::FileName));
  Answer(pty, sodium, ConsultationScreen::FileName);
  ASSERT_TRUE(ShowsScreen(pty, ConsultationScreen::IonList));
  EXPECT_EQ(ReadFile(work / "check.txt"),
            test::FixtureBytes("core", "sheet_sodium.txt"));

  // And out through Esc, with the terminal given back.
  Settle(queue);
  queue.Close();
  EXPECT_TRUE(EndsThroughTheClosingDrawing(pty, 10s));
  EXPECT_FALSE(std::filesystem::exists(work / "valt-!!!.err")) << "crash report written";
}

// Found by the storm: sizes that come quicker than the program reads them may cut the
// terminal's screen while the program only ever sees the last size, the one it had drawn.
TEST_F(KeyStormSoak, TheScreenIsWholeAfterQuickResizes) {
  ASSERT_TRUE(PlayConsultation(pty, {}, ConsultationScreen::Title, ConsultationScreen::AgeList));
  InputQueue queue(pty.Pid());
  if (!queue.Usable() || !SystemCallVisible(pty.Pid())) {
    GTEST_SKIP() << "the test needs /proc to tell when the program waits for a key";
  }
  ASSERT_TRUE(Settle(queue));
  const std::string whole = pty.ScreenText();
  ASSERT_NE(whole.find("15 лет и более"), std::string::npos);
  const int sizes[][2] = {{40, 120}, {25, 80}, {20, 60}, {25, 80}, {30, 100}, {26, 81}, {25, 80}};
  for (int round = 0; round < 12; ++round) {
    for (const auto& size : sizes) {
      pty.Resize(size[0], size[1]);
      pty.Pump(std::chrono::milliseconds(round % 4));  // the program may draw some sizes, not all
    }
    EXPECT_TRUE(pty.WaitFor([&](const PtySession& p) { return p.ScreenText() == whole; }, 3s))
        << "round " << round << "\n" << pty.ScreenText();
  }
  ASSERT_TRUE(Settle(queue));
  EXPECT_EQ(pty.ScreenText(), whole);
  EXPECT_TRUE(ListRowHighlighted(pty, 9));  // the highlight is back in blue
}

}  // namespace
}  // namespace vand::test
