#include "core/norms_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "errors/run_time_error.h"
#include "support/fake_machine.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

// The table that the numbers 1..70 give, row by row.
NormsTable Sequence(int count = 70) {
  NormsTable t;
  for (int i = 0; i < count; ++i) t.At(i / 14 + 1, i % 14 + 1) = static_cast<float>(i + 1);
  return t;
}

struct Loaded {
  NormsTable table;
  int error = 0;
};

Loaded Parse(const std::string& text) {
  Loaded out;
  std::size_t pos = 0;
  NormsItemReader reader([&] { return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : -1; });
  try {
    ReadNormsTable(reader, out.table);
  } catch (const RunTimeError& e) {
    out.error = e.ErrorNumber();
  }
  return out;
}

std::string Join(int from, int to, const std::string& sep) {
  std::string s;
  for (int i = from; i <= to; ++i) s += (i > from ? sep : "") + std::to_string(i);
  return s;
}

TEST(NormsFile, LayoutsThatGiveTheSameTable) {
  std::string fiveLines;
  for (int r = 0; r < 5; ++r) fiveLines += Join(r * 14 + 1, r * 14 + 14, ",") + "\r\n";
  const std::string layouts[] = {
      fiveLines,
      Join(1, 70, "\r\n") + "\r\n",
      Join(1, 70, " "),
      Join(1, 70, " , "),
      Join(1, 70, ",  "),
      Join(1, 70, "  ,"),
      "   " + Join(1, 70, "\t,") + "\r\n",  // tabs inside an item are skipped
      Join(1, 70, ",") + ",71,72\r\nanything at all",
  };
  for (const std::string& text : layouts) {
    const Loaded got = Parse(text);
    EXPECT_EQ(got.error, 0) << text;
    EXPECT_EQ(got.table.entries, Sequence().entries) << text;
  }
}

TEST(NormsFile, EmptyItemsCountAsZero) {
  // "1,,2": the empty item between the commas takes a place.
  Loaded got = Parse("1,,2," + Join(4, 70, ","));
  EXPECT_EQ(got.table.N(1, 2), 0.0f);
  EXPECT_EQ(got.table.N(1, 3), 2.0f);

  // A comma at the end of a line, and an empty line, each insert an empty item: the
  // table shifts and the last numbers are never read.
  got = Parse(Join(1, 14, ",") + ",  \r\n\r\n" + Join(15, 70, ","));
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.table.N(1, 14), 14.0f);
  EXPECT_EQ(got.table.N(2, 1), 0.0f);
  EXPECT_EQ(got.table.N(2, 2), 0.0f);
  EXPECT_EQ(got.table.N(2, 3), 15.0f);
  EXPECT_EQ(got.table.N(5, 14), 68.0f);
}

TEST(NormsFile, ADecimalCommaSplitsTheNumber) {
  const Loaded got = Parse("1,5," + Join(2, 70, ","));
  EXPECT_EQ(got.table.N(1, 1), 1.0f);
  EXPECT_EQ(got.table.N(1, 2), 5.0f);
  EXPECT_EQ(got.table.N(1, 3), 2.0f);
  EXPECT_EQ(got.table.N(5, 14), 69.0f);
}

TEST(NormsFile, ItemsAreReadAsNumbersFromTheirBeginning) {
  const Loaded got = Parse("0.45,-1.5e1,+2.,.5,abc,7kg,1.2.3,1e-2,\n3\n4," + Join(10, 70, ","));
  const float expected[] = {0.45f, -15.0f, 2.0f, 0.5f, 0.0f, 7.0f, 1.2f, 0.01f, 34.0f};
  for (int a = 1; a <= 9; ++a) EXPECT_FLOAT_EQ(got.table.N(1, a), expected[a - 1]) << a;
}

TEST(NormsFile, AnEarlyEndIsError62AndKeepsWhatWasRead) {
  Loaded got = Parse(Join(1, 69, ","));
  EXPECT_EQ(got.error, 62);
  EXPECT_EQ(got.table.entries, Sequence(69).entries);
  EXPECT_EQ(got.table.N(5, 14), 0.0f);

  got = Parse("");
  EXPECT_EQ(got.error, 62);
  EXPECT_EQ(got.table.entries, NormsTable{}.entries);
}

TEST(NormsFile, GarbageAndHugeInputLoadWithoutHarm) {
  std::string binary;
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 7919) % 256);
  EXPECT_NO_THROW(Parse(binary));
  const std::string longLine(2'000'000, '7');
  EXPECT_EQ(Parse(longLine).error, 6);  // a number beyond single precision
  std::string million;
  for (int i = 0; i < 1'000'000; ++i) million += "1,";
  const Loaded got = Parse(million);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.table.N(5, 14), 1.0f);
}

// The norms file as start-up reads it: what is not a norms file leaves every norm 0
// with "Database needs repair", and what follows the 70th number is never read.
TEST(NormsFile, AFileOrItemBeyondItsBoundIsRefusedAtOnce) {
  test::TempDir dir;
  test::CurrentDirectory here(dir.Path());
  const auto load = [](Loaded& out) {
    test::FakeMachine fm;
    try {
      LoadNormsTable(fm.m, out.table);
    } catch (const RunTimeError& e) {
      out.error = e.ErrorNumber();
    }
  };

  // 20 GB of nothing, sparse: refused before a byte of it is read.
  const int fd = ::open("baza.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 20LL << 30), 0) << "the file system takes no sparse file of 20 GB";
  ::close(fd);
  const auto start = std::chrono::steady_clock::now();
  Loaded huge;
  load(huge);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(huge.error, 88);
  EXPECT_EQ(huge.table.entries, NormsTable{}.entries);

  // An item of 5000 bytes in a small file: the numbers before it do not stay.
  dir.Write("baza.dat", "1,2," + std::string(5000, '7') + "," + Join(4, 70, ","));
  Loaded longItem;
  load(longItem);
  EXPECT_EQ(longItem.error, 88);
  EXPECT_EQ(longItem.table.entries, NormsTable{}.entries);

  // Just under the bound, with the 70 numbers first: what follows is never reached.
  dir.Write("baza.dat", Join(1, 70, ",") + "," + std::string(kNormsFileLimit - 400, '9'));
  Loaded fine;
  load(fine);
  EXPECT_EQ(fine.error, 0);
  EXPECT_EQ(fine.table.entries, Sequence().entries);
}

}  // namespace
}  // namespace vand
