#include "errors/crash_report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"

namespace vand {
namespace {

TEST(NumberText, IsTheSignPositionTheDigitsAndOneBlank) {
  const std::pair<long long, const char*> cases[] = {
      {0, " 0 "}, {2, " 2 "}, {-5, "-5 "}, {9997, " 9997 "}, {-32768, "-32768 "}, {65535, " 65535 "}};
  for (auto [value, text] : cases) EXPECT_EQ(NumberText(value), text) << value;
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
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < kColumns; ++col) line += static_cast<char>((row * kColumns + col) % 256);
    EXPECT_EQ(report.substr(at, 82), line + "\r\n") << "screen row " << row + 1;
    at += 82;
  }
  std::string tail = "\r\n";
  tail += "Ошибка N 55 в строке 9997 \r\n"_cp;
  tail += rule + "\r\n";
  EXPECT_EQ(report.substr(at), tail);
}

}  // namespace
}  // namespace vand
