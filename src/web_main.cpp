// The program on a web page (and under node, for its command-line answers): its machine
// (the page's canvas, clock and print page, the way its messages reach a person) handed to
// the program with the arguments, which emscripten gives in UTF-8.

#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/entry.h"
#include "core/norms_file.h"
#include "errors/explanations.h"
#include "errors/run_time_error.h"
#include "platform/web/page_clock.h"
#include "platform/messages.h"
#include "platform/web/page_printer.h"
#include "platform/web/page_terminal.h"
#include "text/cp866.h"

namespace {

bool WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The explanation of a failure as the alert box gives it, English and Russian, in UTF-8.
std::string ExplanationText(std::int16_t errorNumber) {
  const vand::ErrorExplanation* e = vand::FindExplanation(errorNumber);
  if (e == nullptr) return "run-time error " + std::to_string(errorNumber);
  return vand::Cp866ToUtf8(e->english) + " / " + vand::Cp866ToUtf8(e->russian);
}

}  // namespace

// The page's look at a norms file a person chose, put at /tmp/baza.dat: read by the one
// reader of norms, within its limits; the explanation of its failure (UTF-8), empty when the
// norms are whole.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vand_check_norms() {
  static std::string answer;
  vand::NormsTable norms;
  try {
    vand::ReadNormsFile("/tmp/baza.dat", norms);
    answer.clear();
  } catch (const vand::RunTimeError& failure) {
    answer = ExplanationText(failure.ErrorNumber());
  } catch (const std::overflow_error&) {
    answer = ExplanationText(6);
  }
  return answer.c_str();
}

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  vand::PageClock clock;
  vand::PagePrinter printer;
  vand::SetUpMessages();
  const vand::Machine machine{
      .clock = clock,
      .printer = printer,
      .writeOut = [](std::string_view text) { return WriteWhole(1, vand::ForPerson(text)); },
      .writeErr = [](std::string_view text) { return WriteWhole(2, vand::ForPerson(text)); },
      // The page's canvas is the one screen.
      .openScreen = [](bool) -> std::unique_ptr<vand::Terminal> { return std::make_unique<vand::PageTerminal>(); },
  };
  return vand::RunCommandLine(arguments, machine).status;
}
