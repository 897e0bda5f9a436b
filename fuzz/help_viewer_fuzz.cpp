// The help viewer over an arbitrary help file and arbitrary keys. Input: a flags byte
// (bits 0-1 the topic, bit 2 no file at all, bits 3-4 the function-key strings), the
// number of key bytes, two bytes for a topic of their own, the keys, and the rest is the
// file "valthelp.dat". Four Esc keys follow the keys: enough to close the calculator
// (two), the screen saver under it and the help window. The window stays in rows 5 to
// 21 and the key bar on row 25, and shows the records of its topic as the file holds
// them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "accessories/help_viewer.h"
#include "errors/run_time_error.h"
#include "platform/files.h"
#include "scripted_terminal.h"
#include "support/temp_dir.h"
#include "ui/keys.h"
#include "ui/program_state.h"

namespace {

constexpr std::size_t kHeader = 4;

// The viewer reads "valthelp.dat" from the current directory. The target keeps the file
// in a directory of its own, removed at the end, and stands in it only while the viewer
// runs, so that libFuzzer's relative paths (corpus, artifacts) keep working.
const std::filesystem::path& OwnDirectory() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("vand-fuzz-help-" + std::to_string(vand::sys::ProcessId()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(OwnDirectory(), ignored);
    });
    return d;
  }();
  return dir;
}

vand::HelpTopic TopicOf(const std::uint8_t* header) {
  switch (header[0] % 4) {
    case 0: return vand::TopicOf(vand::HelpStep::AgeGroup);
    case 1: return {1, 3};      // shorter than the window
    case 2: return {219, 276};  // the last topic, past the end of a short file
    default: {
      // Any range, empty ones included (the last record before the first).
      const int first = header[2] + 1;
      return {first, first - 1 + header[3] % 80};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vand;
  using namespace vand::fuzz;
  if (size < kHeader) return 0;
  const HelpTopic topic = TopicOf(data);
  const bool fileMissing = (data[0] & 4) != 0;
  const std::size_t keyBytes = std::min<std::size_t>(data[1] % 64, size - kHeader);
  const std::uint8_t* keyData = data + kHeader;
  const std::string file(reinterpret_cast<const char*>(data + kHeader + keyBytes), size - kHeader - keyBytes);

  const std::filesystem::path helpFile = OwnDirectory() / "valthelp.dat";
  if (fileMissing) {
    std::filesystem::remove(helpFile);
  } else {
    std::ofstream out(helpFile, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    FUZZ_CHECK(out.good());
  }

  std::vector<TermKey> keys = DecodeKeys(keyData, keyBytes);
  for (int i = 0; i < 4; ++i) keys.push_back(CharKey(kEscChar));
  ScriptedTerminal term(std::move(keys));
  VirtualClock clock;
  ProgramState m(term, clock);
  FillPattern(m.console);
  if (data[0] & 8) SetKeyMarkers(m.console, (data[0] & 16) != 0);
  const Pages before = Snapshot(m.console);

  HelpWindowState w;
  try {
    vand::test::CurrentDirectory here(OwnDirectory());
    w = ShowHelp(m, topic);
  } catch (const RunTimeError& e) {
    // A result beyond the range of double in the calculator; the calculator window is
    // up, so the screen shows no help now.
    FUZZ_CHECK(e.ErrorNumber() == 6);
    return 0;
  }

  const TextPage& now = m.console.Page(0);
  FUZZ_CHECK(UntouchedOutside(now, before[0], {Area{5, 4, 21, 76}, Area{25, 1, 25, kColumns}}));
  // Pages 3 and 4 keep the screen under the calculator and the saver.
  for (int p = 1; p <= 2; ++p) FUZZ_CHECK(SamePage(m.console.Page(p), before[p]));

  const int lineCount = std::max(topic.lastRecord - topic.firstRecord + 1, 0);
  FUZZ_CHECK(w.lineCount == lineCount);
  FUZZ_CHECK(w.firstShown >= 0 && w.firstShown <= std::max(lineCount - kHelpTextRows, 0));
  // Row j shows line firstShown + j: its record's 69 characters, zero bytes past the end
  // of the file, blanks below the end of the topic.
  for (int j = 1; j <= kHelpTextRows; ++j) {
    const int line = w.firstShown + j;
    for (int k = 0; k < kHelpLineLength; ++k) {
      std::uint8_t expected = ' ';
      if (line <= lineCount) {
        const long long at = static_cast<long long>(topic.firstRecord + line - 2) * kHelpRecordSize + k;
        expected = !fileMissing && at < static_cast<long long>(file.size()) ? static_cast<std::uint8_t>(file[at]) : 0;
      }
      FUZZ_CHECK(CellOf(now, 5 + j, 6 + k).ch == expected);
    }
  }
  return 0;
}
