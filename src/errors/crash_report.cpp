#include "errors/crash_report.h"

#include "text/cp866.h"

namespace vand {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string RuleLine() {
  std::string s(kColumns, '\xFE');  // ■
  s += kLineEnd;
  return s;
}

// A number written without a picture: its sign position (a blank, or "-"), its digits
// and one trailing blank; 2 is " 2 ".
std::string NumberText(long long value) {
  std::string s(1, value < 0 ? '-' : ' ');
  // Digits of the magnitude, taken without negating, so that the smallest value works too.
  std::string digits;
  do {
    const long long digit = value % 10;
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    value /= 10;
  } while (value != 0);
  s += digits;
  s += ' ';
  return s;
}

}  // namespace

std::string FailureNotice(std::int16_t errorNumber, std::uint16_t errorLine) {
  std::string notice("Возникла ошибка N "_cp);
  notice += NumberText(errorNumber);
  notice += " в строке"_cp;
  notice += NumberText(errorLine);
  return notice;
}

std::string CrashReportBytes(const TextPage& screen, std::int16_t errorNumber, std::uint16_t errorLine) {
  std::string out = RuleLine();
  out += ' ';
  out += kLineEnd;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) out += static_cast<char>(screen[row * kColumns + column].ch);
    out += kLineEnd;
  }
  out += kLineEnd;
  out += "Ошибка N"_cp;
  out += NumberText(errorNumber);
  out += "в строке"_cp;
  out += NumberText(errorLine);
  out += kLineEnd;
  out += RuleLine();
  out += kLineEnd;
  return out;
}

}  // namespace vand
