// The program on a web page (and under node, for its command-line answers): its machine
// (the page's canvas, clock and print page, the way its messages reach a person) handed to
// the program with the arguments, which emscripten gives in UTF-8.

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/entry.h"
#include "platform/web/page_clock.h"
#include "platform/messages.h"
#include "platform/web/page_printer.h"
#include "platform/web/page_terminal.h"
#include "text/filled_in.h"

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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  vand::PageClock clock;
  vand::PagePrinter printer;
  vand::SetUpMessages();
  const auto writeErr = [](std::string_view text) { return WriteWhole(2, vand::ForPerson(text)); };
  const vand::Machine machine{
      .clock = clock,
      .printer = printer,
      .writeOut = [](std::string_view text) { return WriteWhole(1, vand::ForPerson(text)); },
      .writeErr = writeErr,
      // The page's canvas is the one screen.
      .openScreen = [](bool) -> std::unique_ptr<vand::Terminal> { return std::make_unique<vand::PageTerminal>(); },
      .cannotStart =
          [writeErr](const vand::ScreenUnavailable& failure) {
            writeErr("vandorisema: " + vand::FilledIn(vand::Translated(failure.message.c_str()), {failure.detail}) +
                     "\n");
            return vand::kFailureStatus;
          },
  };
  return vand::RunCommandLine(arguments, machine).status;
}
