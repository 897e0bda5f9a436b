// make_help: builds the help file valthelp.dat from its UTF-8 source text.
//
//   make_help SOURCE OUTPUT
//
// The source is a sequence of blocks that fill the records from 1 on:
//   @rule N C      record N is the character C, 69 times;
//   @topic N1 N2   the text lines that follow fill records N1 to N2, the first
//                  of them the topic's heading; unused records are blank.
// Lines beginning with "@#" are remarks. Every record is 69 CP866 characters
// padded with blanks, then CR LF. Any fault in the source is reported with its
// line number and no output is written, so the build stops on it. The topics must
// be exactly those the program opens (ui/help_topics.h), in the same order.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp866.h"
#include "ui/help_topics.h"

namespace vand {
namespace {

constexpr std::size_t kTextWidth = 69;

class HelpBuilder {
 public:
  explicit HelpBuilder(std::string sourceName) : sourceName_(std::move(sourceName)) {}

  void Feed(std::string_view line, int lineNumber) {
    lineNumber_ = lineNumber;
    if (line.starts_with("@#")) return;
    if (line.starts_with("@")) {
      Directive(line);
      return;
    }
    if (inTopic_) {
      topicLines_.push_back({std::string(line), lineNumber});
    } else if (line.find_first_not_of(' ') != std::string_view::npos) {
      Error("text outside a topic; begin it with \"@topic FIRST LAST\"");
    }
  }

  // Closes the last block; true when the whole source was sound.
  bool Finish() {
    CloseTopic();
    if (records_.empty()) Error("the source defines no records");
    if (topicsSeen_ != kHelpStepCount)
      Error("the source has " + std::to_string(topicsSeen_) + " topics; the program opens " +
            std::to_string(kHelpStepCount));
    if (records_.size() != static_cast<std::size_t>(kHelpRecordCount))
      Error("the file would hold " + std::to_string(records_.size()) + " records; the program expects " +
            std::to_string(kHelpRecordCount));
    return errors_ == 0;
  }

  std::string FileBytes() const {
    std::string out;
    out.reserve(records_.size() * (kTextWidth + 2));
    for (const auto& r : records_) out += r + "\r\n";
    return out;
  }

 private:
  struct SourceLine {
    std::string text;
    int number;
  };

  void Error(const std::string& message) { ErrorAt(lineNumber_, message); }
  void ErrorAt(int line, const std::string& message) {
    std::cerr << sourceName_ << ':' << line << ": " << message << '\n';
    ++errors_;
  }

  static bool ParseNumber(std::string_view word, int& value) {
    const auto* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc{} && ptr == end && value > 0;
  }

  static std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (true) {
      i = line.find_first_not_of(' ', i);
      if (i == std::string_view::npos) break;
      std::size_t j = line.find(' ', i);
      if (j == std::string_view::npos) j = line.size();
      words.push_back(line.substr(i, j - i));
      i = j;
    }
    return words;
  }

  void Directive(std::string_view line) {
    CloseTopic();
    const auto words = Words(line);
    int first = 0;
    int last = 0;
    if (words[0] == "@topic") {
      if (words.size() != 3 || !ParseNumber(words[1], first) || !ParseNumber(words[2], last) ||
          last < first) {
        Error("expected \"@topic FIRST LAST\" with 1 <= FIRST <= LAST");
        return;
      }
      CheckStartsAtNextRecord(first);
      CheckIsProgramTopic(first, last);
      inTopic_ = true;
      topicFirst_ = first;
      topicLast_ = last;
      topicLine_ = lineNumber_;
    } else if (words[0] == "@rule") {
      if (words.size() != 3 || !ParseNumber(words[1], first)) {
        Error("expected \"@rule RECORD CHARACTER\"");
        return;
      }
      const auto code = ToRecordText(words[2], lineNumber_);
      if (!code) return;
      if (code->size() != 1 || *code == " ") {
        Error("a rule is one visible character repeated across the record");
        return;
      }
      CheckStartsAtNextRecord(first);
      records_.push_back(std::string(kTextWidth, (*code)[0]));
    } else {
      Error("unknown direction \"" + std::string(words[0]) + "\" (known: @topic, @rule, @#)");
    }
  }

  // Blocks must follow one another without gap or overlap: the record number
  // is the position in the file, which the help viewer reads directly.
  void CheckStartsAtNextRecord(int first) {
    const int next = static_cast<int>(records_.size()) + 1;
    if (first == next) return;
    Error("block starts at record " + std::to_string(first) + ", but the next record is " +
          std::to_string(next));
    // Go on from the stated record, so that later blocks are checked on their own.
    records_.resize(static_cast<std::size_t>(first - 1), std::string(kTextWidth, ' '));
  }

  // The n-th topic of the source is the one the program opens for its n-th step.
  void CheckIsProgramTopic(int first, int last) {
    const int n = topicsSeen_++;
    if (n >= kHelpStepCount) {
      Error("topic " + std::to_string(first) + "-" + std::to_string(last) + " is opened by no step");
      return;
    }
    const HelpTopic expected = kHelpTopics[n];
    if (expected == HelpTopic{first, last}) return;
    Error("topic " + std::to_string(n + 1) + " is " + std::to_string(first) + "-" + std::to_string(last) +
          ", but the program opens records " + std::to_string(expected.firstRecord) + "-" +
          std::to_string(expected.lastRecord) + " for it (ui/help_topics.h)");
  }

  // The CP866 text of one source line, checked to fit one record.
  std::optional<std::string> ToRecordText(std::string_view utf8, int line) {
    auto cp = Utf8ToCp866(utf8);
    if (!cp) {
      // Find the first character that the code page lacks, for the message.
      std::size_t column = 0;
      for (std::size_t i = 0; i < utf8.size();) {
        std::size_t j = i + 1;
        while (j < utf8.size() && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80) ++j;
        ++column;
        if (!Utf8ToCp866(utf8.substr(i, j - i))) {
          ErrorAt(line, "column " + std::to_string(column) + ": \"" + std::string(utf8.substr(i, j - i)) +
                            "\" is not in code page 866 (or not UTF-8)");
          return std::nullopt;
        }
        i = j;
      }
      ErrorAt(line, "the line is not valid UTF-8");
      return std::nullopt;
    }
    for (std::size_t i = 0; i < cp->size(); ++i) {
      const auto b = static_cast<unsigned char>((*cp)[i]);
      if (b < 0x20 || b == 0x7F) {
        ErrorAt(line, "column " + std::to_string(i + 1) +
                          ": tab or control character; the help window would show it as a glyph");
        return std::nullopt;
      }
    }
    if (cp->size() > kTextWidth) {
      ErrorAt(line, "line of " + std::to_string(cp->size()) + " characters; a record holds " +
                        std::to_string(kTextWidth));
      return std::nullopt;
    }
    return cp;
  }

  void CloseTopic() {
    if (!inTopic_) return;
    inTopic_ = false;
    while (!topicLines_.empty() &&
           topicLines_.back().text.find_first_not_of(' ') == std::string::npos)
      topicLines_.pop_back();
    const auto capacity = static_cast<std::size_t>(topicLast_ - topicFirst_ + 1);
    const std::string range = std::to_string(topicFirst_) + "-" + std::to_string(topicLast_);
    if (topicLines_.empty() || topicLines_.front().text.find_first_not_of(' ') == std::string::npos)
      ErrorAt(topicLine_, "topic " + range + " must begin with its heading on the first line");
    if (topicLines_.size() > capacity)
      ErrorAt(topicLine_, "topic " + range + " has " + std::to_string(topicLines_.size()) +
                              " lines, but only " + std::to_string(capacity) + " records");
    for (const auto& line : topicLines_) {
      auto text = ToRecordText(line.text, line.number);
      if (!text) text.emplace();
      text->resize(kTextWidth, ' ');
      if (records_.size() < static_cast<std::size_t>(topicLast_)) records_.push_back(*text);
    }
    records_.resize(static_cast<std::size_t>(topicLast_), std::string(kTextWidth, ' '));
    topicLines_.clear();
  }

  std::string sourceName_;
  int lineNumber_ = 0;
  int errors_ = 0;
  std::vector<std::string> records_;
  bool inTopic_ = false;
  int topicFirst_ = 0;
  int topicLast_ = 0;
  int topicLine_ = 0;
  int topicsSeen_ = 0;
  std::vector<SourceLine> topicLines_;
};

}  // namespace
}  // namespace vand

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_help SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_help: cannot read " << argv[1] << '\n';
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  vand::HelpBuilder builder(argv[1]);
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    std::string_view line(source.data() + pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);  // a source saved with CR LF
    builder.Feed(line, ++lineNumber);
    pos = end + 1;
  }
  if (!builder.Finish()) {
    std::cerr << "make_help: " << argv[2] << " not written\n";
    return 1;
  }

  const std::string bytes = builder.FileBytes();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "make_help: cannot write " << argv[2] << '\n';
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
