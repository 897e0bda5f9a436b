/*
 * Pins the exact bytes of two failure texts: the notice, compared after conversion from CP866 to
 * UTF-8, and the crash report, compared raw. The report is read front to back with a running
 * offset, so one part of the wrong length shifts the checks after it.
 */
#include "errors/crash_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "text/cp866.h"

namespace vand {
namespace {

TEST(FailureNotice, WritesEachNumberAsItsSignPositionItsDigitsAndOneBlank) {
  struct Case {
    std::int16_t errorNumber;
    std::uint16_t errorLine;
    std::string_view notice;
  };
  // A blank holds the place of a minus sign: 2 gives " 2 ", -5 gives "-5 ". The third row takes
  // both integer types to their limits.
  const Case cases[] = {{2, 0, "Возникла ошибка N  2  в строке 0 "},
                        {-5, 9997, "Возникла ошибка N -5  в строке 9997 "},
                        {-32768, 65535, "Возникла ошибка N -32768  в строке 65535 "},
                        {1040, 51, "Возникла ошибка N  1040  в строке 51 "}};
  for (const Case& c : cases)
    EXPECT_EQ(Cp866ToUtf8(FailureNotice(c.errorNumber, c.errorLine)), c.notice) << c.errorNumber;
}

TEST(CrashReportBytes, DumpEveryCellAsTheByteItIsBetweenTheFramingLines) {
  // Every code 0..255 appears, control codes and CR and LF included.
  TextPage page{};
  for (int i = 0; i < kRows * kColumns; ++i) page[i] = Cell{static_cast<std::uint8_t>(i % 256), 14, 1};
  const std::string report = CrashReportBytes(page, 55, 9997);

  const std::string rule = std::string(80, '\xFE') + "\r\n";
  std::size_t at = 0;
  EXPECT_EQ(report.substr(at, rule.size()), rule);
  at += rule.size();
  EXPECT_EQ(report.substr(at, 3), " \r\n");
  at += 3;
  // Codes 10 and 13 lie inside the first row, so rows are cut by length, 80 cells plus CR LF, not
  // at line ends.
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < kColumns; ++col) line += static_cast<char>((row * kColumns + col) % 256);
    EXPECT_EQ(report.substr(at, 82), line + "\r\n") << "screen row " << row + 1;
    at += 82;
  }
  std::string tail = "\r\n";
  tail += "Ошибка N 55 в строке 9997 \r\n"_cp;
  tail += rule + "\r\n";
  // Taken without a length, so surplus bytes at the end fail too.
  EXPECT_EQ(report.substr(at), tail);
}

}  // namespace
}  // namespace vand
