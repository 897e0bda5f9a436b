// The shipped help file: its record layout, the topic ranges the steps open,
// and that the committed copy is what the build generates from its source.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/fixtures.h"
#include "ui/help_topics.h"

namespace vand {
namespace {

constexpr std::size_t kRecordSize = 71;  // 69 characters, CR, LF
constexpr std::size_t kTextWidth = 69;
constexpr int kRecordCount = kHelpRecordCount;

const std::string kCommittedPath = std::string(VAND_SOURCE_DIR) + "/data/valthelp.dat";

std::string_view RecordText(const std::string& file, int record) {
  return std::string_view(file).substr(static_cast<std::size_t>(record - 1) * kRecordSize, kTextWidth);
}

bool IsCp866Capital(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0x80 && c <= 0x9F) || c == 0xF0; }
bool IsCp866Small(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF) || c == 0xF1;
}

TEST(HelpFile, EveryRecordIsSixtyNineCharactersAndCrLf) {
  const std::string file = test::ExistingFileBytes(kCommittedPath);
  ASSERT_EQ(file.size(), kRecordCount * kRecordSize);
  for (int r = 1; r <= kRecordCount; ++r) {
    const auto record = std::string_view(file).substr(static_cast<std::size_t>(r - 1) * kRecordSize, kRecordSize);
    EXPECT_EQ(record.substr(kTextWidth), "\r\n") << "record " << r;
    EXPECT_EQ(record.substr(0, kTextWidth).find_first_of("\r\n"), std::string_view::npos) << "record " << r;
  }
}

TEST(HelpFile, EachTopicFollowsASeparatorAndOpensWithItsHeading) {
  const std::string file = test::ExistingFileBytes(kCommittedPath);
  ASSERT_EQ(file.size(), kRecordCount * kRecordSize);
  for (const auto& topic : kHelpTopics) {
    SCOPED_TRACE("topic " + std::to_string(topic.firstRecord) + "-" + std::to_string(topic.lastRecord));
    const auto separator = RecordText(file, topic.firstRecord - 1);
    EXPECT_NE(separator[0], ' ');
    EXPECT_EQ(separator.find_first_not_of(separator[0]), std::string_view::npos)
        << "separator is not one character repeated";

    // A heading is a line in capitals: a topic shifted by a record would open
    // with a text line, a blank line or a separator instead.
    const auto heading = RecordText(file, topic.firstRecord);
    bool hasCapital = false;
    bool hasSmall = false;
    for (const char ch : heading) {
      hasCapital = hasCapital || IsCp866Capital(static_cast<unsigned char>(ch));
      hasSmall = hasSmall || IsCp866Small(static_cast<unsigned char>(ch));
    }
    EXPECT_TRUE(hasCapital && !hasSmall) << "first record is no heading";
  }
}

TEST(HelpFile, CommittedFileIsTheOneTheBuildGenerates) {
  const std::string generatedPath = std::string(VAND_BUILD_DIR) + "/valthelp.dat";
  const std::string committed = test::ExistingFileBytes(kCommittedPath);
  const std::string generated = test::ExistingFileBytes(generatedPath);
  EXPECT_TRUE(generated == committed)
      << "data/valthelp.dat differs from the file generated from data/valthelp.txt; copy "
      << generatedPath << " over it";
}

}  // namespace
}  // namespace vand
