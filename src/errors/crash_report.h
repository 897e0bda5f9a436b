#pragma once
// The crash report: what an unexplained failure leaves in "valt-!!!.err", a dump of the
// text screen framed by its error number and error line number.

#include <cstdint>
#include <string>

#include "platform/display.h"

namespace vand {

// The line that tells the user of a failure the table cannot explain, CP866:
// "Возникла ошибка N 55 в строке 9997 ".
std::string FailureNotice(std::int16_t errorNumber, std::uint16_t errorLine);

// The 31 lines of one report, CP866, every line ending in CR LF: the screen's character
// codes row by row, each code the byte it is, colours left out.
std::string CrashReportBytes(const TextPage& screen, std::int16_t errorNumber, std::uint16_t errorLine);

}  // namespace vand
