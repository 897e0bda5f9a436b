// The safe save over a machine of its own: one folder in memory whose every step can be
// made to fail, and whose names can change at the moment between the last look and the
// write. What each machine's steps do on its real file system is tested with the machine.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shared/save_policy.h"
#include "platform/terminal.h"

namespace vand::sys {
namespace {

using Kind = EntryLook::Kind;

struct FakeEntry {
  Kind kind = Kind::File;
  std::string bytes;  // of a file; a link's target
  std::uint64_t index = 0;
};

constexpr long long kOwnPid = 100;

// One folder: names to entries, a hard link being two names of one entry.
struct FakeMachine final : SaveMachine {
  std::map<std::string, std::shared_ptr<FakeEntry>> names;
  std::uint64_t nextIndex = 1;
  std::set<long long> alive{kOwnPid};
  std::map<std::string, int> failures;  // a step's name to the error it gives
  bool stopPending = false;
  std::vector<std::string> inPlaceStates;  // the file written in place after each change

  std::shared_ptr<FakeEntry> Add(const std::string& name, Kind kind, std::string bytes = {}) {
    auto entry = std::make_shared<FakeEntry>(FakeEntry{kind, std::move(bytes), nextIndex++});
    names[name] = entry;
    return entry;
  }
  void Link(const std::string& name, const std::string& to) { names[name] = names.at(to); }
  std::string Read(const std::string& name) const { return names.count(name) ? names.at(name)->bytes : "(none)"; }
  int Failure(const std::string& step) const { return failures.count(step) ? failures.at(step) : 0; }
  unsigned LinksOf(const std::shared_ptr<FakeEntry>& e) const {
    unsigned n = 0;
    for (const auto& [name, other] : names) n += other == e;
    return n;
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    long long pid = 0;
    for (const auto& [name, entry] : names)
      if (IsTemporaryName(name, pid)) found.push_back(name);
    return found;
  }
  std::string Follow(std::string name) const {
    for (int hops = 0; hops < 40 && names.count(name) && names.at(name)->kind == Kind::Link; ++hops)
      name = names.at(name)->bytes;
    return name;
  }
  EntryLook LookAt(const std::string& name) const {
    if (!names.count(name)) return {Kind::Absent, {1, 0, name}, 1};
    const auto& e = names.at(name);
    return {e->kind, {1, e->index, {}}, LinksOf(e)};
  }

  struct InPlace final : InPlaceFile {
    FakeMachine& m;
    std::shared_ptr<FakeEntry> e;
    InPlace(FakeMachine& machine, std::shared_ptr<FakeEntry> entry) : m(machine), e(std::move(entry)) {}
    void Changed() { m.inPlaceStates.push_back(e->bytes); }
    int Identity(FileIdentity& id) override {
      id = {1, e->index, {}};
      return 0;
    }
    int Size(long long& size) override {
      size = static_cast<long long>(e->bytes.size());
      return 0;
    }
    int ReadAll(std::string& bytes, long long) override {
      bytes = e->bytes;
      return 0;
    }
    int Reserve(long long size) override {
      if (const int err = m.Failure("reserve")) return err;
      if (size > static_cast<long long>(e->bytes.size())) e->bytes.resize(static_cast<std::size_t>(size), '\0');
      Changed();
      return 0;
    }
    int SetLength(long long size) override {
      e->bytes.resize(static_cast<std::size_t>(size), '\0');
      Changed();
      return 0;
    }
    // A write that fails stops half way, as a full disk does.
    int WriteFromStart(std::string_view bytes) override {
      const int err = m.Failure("write in place");
      if (err) bytes = bytes.substr(0, bytes.size() / 2);
      m.failures.erase("write in place");
      // In pieces, each a moment at which the run may be killed.
      for (std::size_t at = 0; at < bytes.size(); at += 4) {
        const std::string_view piece = bytes.substr(at, 4);
        if (e->bytes.size() < at + piece.size()) e->bytes.resize(at + piece.size(), '\0');
        e->bytes.replace(at, piece.size(), piece);
        Changed();
      }
      return err;
    }
    int Sync() override { return 0; }
    int Close() override { return 0; }
  };

  struct Folder final : SaveFolder {
    FakeMachine& m;
    explicit Folder(FakeMachine& machine) : m(machine) {}
    int Look(const std::string& name, EntryLook& entry) override {
      entry = m.LookAt(name);
      return 0;
    }
    int List(std::vector<std::string>& out) override {
      for (const auto& [name, entry] : m.names) out.push_back(name);
      return 0;
    }
    void Remove(const std::string& name) override { m.names.erase(name); }
    int WriteNew(const std::string& name, std::string_view bytes, const std::string*) override {
      if (m.names.count(name)) return EEXIST;
      if (const int err = m.Failure("write new")) return err;
      m.Add(name, Kind::File, std::string(bytes));
      return 0;
    }
    int Rename(const std::string& from, const std::string& to, bool replacing) override {
      if (const int err = m.Failure("rename")) return err;
      if (!replacing && m.names.count(to)) return EEXIST;
      m.names[to] = m.names.at(from);
      m.names.erase(from);
      return 0;
    }
    int OpenInPlace(const std::string& name, std::unique_ptr<InPlaceFile>& file) override {
      if (!m.names.count(name)) return ENOENT;
      const auto& e = m.names.at(name);
      if (e->kind == Kind::Link) return ELOOP;
      if (e->kind != Kind::File) return kWrongFileKind;
      file = std::make_unique<InPlace>(m, e);
      return 0;
    }
  };

  int OpenFolder(const std::string& path, std::unique_ptr<SaveFolder>& folder, std::string& name) override {
    name = Follow(path);
    folder = std::make_unique<Folder>(*this);
    return 0;
  }
  int Identify(const std::string& path, FileIdentity& id) override {
    id = LookAt(Follow(path)).id;
    return 0;
  }
  long long ProcessId() override { return kOwnPid; }
  bool ProcessAlive(long long pid) override { return alive.count(pid) != 0; }
  void StopPoint() override {
    if (stopPending) throw StopRequested(SIGTERM);
  }
  std::size_t LongestName() override { return 255; }
};

const std::string kSheet = "the new sheet";
const std::vector<std::string> kOwn{"baza.dat"};

struct Policy : ::testing::Test {
  FakeMachine m;
  Policy() { m.Add("baza.dat", Kind::File, "norms"); }
  ~Policy() override { SetBeforeWriteHook(nullptr); }
  int Save(const std::string& name) { return SaveSafely(m, name, kSheet, kOwn); }
};

struct Target {
  const char* what;
  std::function<void(FakeMachine&)> setUp;
  const char* name;
  int error;
  const char* file;  // where the sheet is afterwards, or none
  bool samePlace;    // the file is the one that was there (written in place)
};

TEST_F(Policy, EachKindOfTargetIsWrittenOrRefused) {
  const auto old = [](const char* name) { return [=](FakeMachine& f) { f.Add(name, Kind::File, "old, longer"); }; };
  const Target targets[] = {
      {"a new name", [](FakeMachine&) {}, "new.txt", 0, "new.txt", false},
      {"an old file, replaced", old("f"), "f", 0, "f", false},
      {"a file with two names, in place",
       [&](FakeMachine& f) {
         old("f")(f);
         f.Link("g", "f");
       },
       "f", 0, "g", true},
      {"a link, the file it reaches",
       [&](FakeMachine& f) {
         old("f")(f);
         f.Add("l", Kind::Link, "f");
       },
       "f", 0, "f", false},
      {"a folder that takes no new file, in place",
       [&](FakeMachine& f) {
         old("f")(f);
         f.failures["write new"] = kOnlyInPlace;
       },
       "f", 0, "f", true},
      {"a folder that renames over no file, in place",
       [&](FakeMachine& f) {
         old("f")(f);
         f.failures["rename"] = kOnlyInPlace;
       },
       "f", 0, "f", true},
      {"a folder that takes no new file, for a new name",
       [](FakeMachine& f) { f.failures["write new"] = EACCES; }, "new.txt", EACCES, nullptr, false},
      {"a rename that fails", [&](FakeMachine& f) { f.failures["rename"] = EIO; }, "new.txt", EIO, nullptr, false},
      {"a folder", [](FakeMachine& f) { f.Add("d", Kind::Directory); }, "d", EISDIR, nullptr, false},
      {"a device", [](FakeMachine& f) { f.Add("null", Kind::Other); }, "null", kWrongFileKind, nullptr, false},
      {"an own file", [](FakeMachine&) {}, "baza.dat", kOwnFile, nullptr, false},
      {"a second name of an own file", [](FakeMachine& f) { f.Link("n", "baza.dat"); }, "n", kOwnFile, nullptr, false},
      {"a link to an own file", [](FakeMachine& f) { f.Add("n", Kind::Link, "baza.dat"); }, "n", kOwnFile, nullptr,
       false},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    FakeMachine f;
    f.Add("baza.dat", Kind::File, "norms");
    t.setUp(f);
    const std::uint64_t index = f.names.count(t.name) ? f.names.at(t.name)->index : 0;
    EXPECT_EQ(SaveSafely(f, t.name, kSheet, kOwn), t.error);
    if (t.file) {
      EXPECT_EQ(f.Read(t.file), kSheet);
      EXPECT_EQ(f.names.at(t.file)->index == index, t.samePlace);
    }
    EXPECT_EQ(f.Read("baza.dat"), "norms");
    EXPECT_EQ(f.Temporaries(), std::vector<std::string>{});
  }
}

// Between the last look and the write the name is changed: the save starts over on what
// the name holds now, and never writes into an own file.
TEST_F(Policy, ANameChangedBeforeTheWriteIsLookedAtAnew) {
  struct Race {
    const char* what;
    std::function<void(FakeMachine&)> before, change;
    int error;
    const char* file;  // holds the sheet afterwards
  };
  const Race races[] = {
      {"a new name made a link to the norms", [](FakeMachine&) {},
       [](FakeMachine& f) { f.Add("res.txt", Kind::Link, "baza.dat"); }, kOwnFile, nullptr},
      {"a new name made a second name of the norms", [](FakeMachine&) {},
       [](FakeMachine& f) { f.Link("res.txt", "baza.dat"); }, kOwnFile, nullptr},
      {"a file with two names made a name of the norms",
       [](FakeMachine& f) {
         f.Add("res.txt", Kind::File, "old");
         f.Link("other", "res.txt");
       },
       [](FakeMachine& f) { f.Link("res.txt", "baza.dat"); }, kOwnFile, nullptr},
      {"an old file replaced by another", [](FakeMachine& f) { f.Add("res.txt", Kind::File, "old"); },
       [](FakeMachine& f) { f.Add("res.txt", Kind::File, "another"); }, 0, "res.txt"},
      {"a new name taken by a file", [](FakeMachine&) {},
       [](FakeMachine& f) { f.Add("res.txt", Kind::File, "another"); }, 0, "res.txt"},
      {"an old file made a link to another", [](FakeMachine& f) { f.Add("res.txt", Kind::File, "old"); },
       [](FakeMachine& f) {
         f.Add("elsewhere", Kind::File, "x");
         f.Add("res.txt", Kind::Link, "elsewhere");
       },
       0, "elsewhere"},
      {"an old file made a device", [](FakeMachine& f) { f.Add("res.txt", Kind::File, "old"); },
       [](FakeMachine& f) { f.Add("res.txt", Kind::Other); }, kWrongFileKind, nullptr},
  };
  for (const Race& r : races) {
    SCOPED_TRACE(r.what);
    FakeMachine f;
    f.Add("baza.dat", Kind::File, "norms");
    r.before(f);
    bool changed = false;
    SetBeforeWriteHook([&] {
      if (!changed) r.change(f);
      changed = true;
    });
    EXPECT_EQ(SaveSafely(f, "res.txt", kSheet, kOwn), r.error);
    SetBeforeWriteHook(nullptr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.Read("baza.dat"), "norms");
    if (r.file) {
      EXPECT_EQ(f.Read(r.file), kSheet);
    }
    EXPECT_EQ(f.Temporaries(), std::vector<std::string>{});
  }
}

TEST_F(Policy, ANameThatNeverStopsChangingIsGivenUp) {
  int changes = 0;
  SetBeforeWriteHook([&] {
    ++changes;
    m.Add("res.txt", Kind::File, "another");
  });
  EXPECT_EQ(Save("res.txt"), EEXIST);
  EXPECT_GT(changes, 1);
  EXPECT_NE(m.Read("res.txt"), kSheet);
  EXPECT_EQ(m.Temporaries(), std::vector<std::string>{});
}

TEST_F(Policy, AStopAfterTheTemporaryIsWrittenLeavesTheOldFile) {
  m.Add("res.txt", Kind::File, "old");
  m.stopPending = true;
  EXPECT_THROW(Save("res.txt"), StopRequested);
  EXPECT_EQ(m.Read("res.txt"), "old");
  EXPECT_EQ(m.Temporaries(), std::vector<std::string>{});
}

// A killed run's temporary holds a whole sheet: it goes at the next save into its folder,
// whatever name it stood beside.
TEST_F(Policy, StaleTemporariesOfTheFolderGoAndOthersStay) {
  m.alive.insert(7);
  for (const char* name : {".res.txt.~55-0", ".other.txt.~55-1", ".res.txt.~100-3", ".res.txt.~7-0", "res.txt.~55-0",
                           ".res.txt.~55-x"})
    m.Add(name, Kind::File, "a sheet");
  ASSERT_EQ(Save("res.txt"), 0);
  EXPECT_FALSE(m.names.count(".res.txt.~55-0"));    // its run is gone
  EXPECT_FALSE(m.names.count(".other.txt.~55-1"));  // beside another name
  EXPECT_FALSE(m.names.count(".res.txt.~100-3"));   // this run's own
  EXPECT_TRUE(m.names.count(".res.txt.~7-0"));      // a run still going
  EXPECT_TRUE(m.names.count("res.txt.~55-0"));      // no temporary's name
  EXPECT_TRUE(m.names.count(".res.txt.~55-x"));
}

// Whenever the run is killed while a file is written in place, the file never holds the
// whole new sheet with the end of the old one after it.
TEST_F(Policy, AKillDuringAWriteInPlaceNeverLeavesTheSheetBeforeOldContent) {
  for (const std::string& old : {std::string(40, 'o'), std::string("old"), std::string()}) {
    SCOPED_TRACE(old);
    FakeMachine f;
    f.Add("res.txt", Kind::File, old);
    f.Link("other", "res.txt");
    ASSERT_EQ(SaveSafely(f, "res.txt", kSheet, {}), 0);
    EXPECT_EQ(f.Read("other"), kSheet);
    ASSERT_FALSE(f.inPlaceStates.empty());
    for (const std::string& state : f.inPlaceStates)
      EXPECT_FALSE(state.size() > kSheet.size() && state.starts_with(kSheet)) << state;
  }
}

// Room is reserved first and the old content goes back when the write fails; a file too
// large to keep a copy of is not written.
TEST_F(Policy, AFailedWriteInPlaceLeavesTheOldContent) {
  const auto twoNames = [this](const std::string& bytes) {
    m.Add("res.txt", Kind::File, bytes);
    m.Link("other", "res.txt");
  };
  twoNames("old");
  m.failures["reserve"] = ENOSPC;
  EXPECT_EQ(Save("res.txt"), ENOSPC);
  EXPECT_EQ(m.Read("other"), "old");

  m.failures = {{"write in place", ENOSPC}};
  EXPECT_EQ(Save("res.txt"), ENOSPC);
  EXPECT_EQ(m.Read("other"), "old");

  m.failures.clear();
  twoNames(std::string(kInPlaceLimit + 1, 'L'));
  EXPECT_EQ(Save("res.txt"), kTooLargeToKeep);
  EXPECT_EQ(m.Read("other").size(), kInPlaceLimit + 1);
}

TEST(TemporaryNames, StayWithinTheLongestNameOnACharacterEdge) {
  long long pid = 0;
  const std::string name = TemporaryName("res.txt", 4321, 2, 255);
  EXPECT_EQ(name, ".res.txt.~4321-2");
  ASSERT_TRUE(IsTemporaryName(name, pid));
  EXPECT_EQ(pid, 4321);
  std::string longName;
  for (int i = 0; i < 150; ++i) longName += "л";  // two bytes each
  const std::string cut = TemporaryName(longName, 4321, 2, 255);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ((cut.size() - std::string(".~4321-2").size() - 1) % 2, 0u);  // no letter cut in two
  EXPECT_TRUE(IsTemporaryName(cut, pid));
  for (const char* other : {".~1-0", "a.~1-0", ".a.~-0", ".a.~1-", ".a.~1-0x", ".a.~0-0", ".a"})
    EXPECT_FALSE(IsTemporaryName(other, pid)) << other;
}

}  // namespace
}  // namespace vand::sys
