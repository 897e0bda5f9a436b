#pragma once
// Reading numbers, pure: the numbers the user types and the items of the norms file.
//
// The value of a number typed by the user or written in the norms file: read from the
// beginning, blanks, tabs and line feeds skipped wherever they stand, an optional sign,
// digits with the point as decimal separator, an optional exponent. Reading stops at the
// first character that cannot continue the number; no number at all is 0.

#include <functional>
#include <optional>
#include <string_view>

namespace vand {

double NumericValue(std::string_view text);

// The value of an answer typed into a number prompt: as NumericValue, except that a comma
// between two digits is the decimal separator, as a Russian keyboard types it ("12,5" is
// 12.5); any other comma still ends the number.
double AnswerNumericValue(std::string_view text);

// True when AnswerNumericValue reads the whole of the text, digits among it: nothing
// follows the number that would end it ("70kg", ",5" and "" are not numbers).
bool WholeAnswerIsNumber(std::string_view text);

// Splits the norms file into items: an item ends at a comma, at blanks or at a line end
// (CR with its LF); blanks after an item belong to the separator that follows it, and an
// empty item counts as 0.
class NormsItemReader {
 public:
  // nextByte gives the next byte 0..255, or -1 at the end of the file.
  explicit NormsItemReader(std::function<int()> nextByte) : next_(std::move(nextByte)) {}
  // The value of the next item, or nullopt when the file ends before it.
  std::optional<double> NextItem();

 private:
  int Peek();
  int Take();
  std::function<int()> next_;
  int peeked_ = -2;
};

}  // namespace vand
