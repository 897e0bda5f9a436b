// The decimal characters of numbers, as every machine's build writes and reads them (the
// browser's through the fallback, the others through their library): the values where a
// conversion goes wrong first, with the characters the C++ library gives for them.

#include "calc/decimal_chars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace vand {
namespace {

template <typename Real, typename Bits>
Real FromBits(Bits bits) {
  Real value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

template <typename Real>
std::string Text(Real value, bool scientific) {
  char text[400];
  const auto r = scientific ? ShortestScientific(text, text + sizeof text, value) : ShortestChars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

TEST(DecimalTable, FloatsAsTheLibraryWritesThem) {
  struct Case {
    std::uint32_t bits;
    const char* plain;
    const char* scientific;
  } cases[] = {
      {0x0f800000u, "1.2621775e-29", "1.2621775e-29"},  // a power of two: the nearest decimal misses
      {0x6b000000u, "1.5474251e+26", "1.5474251e+26"},
      {0x6c7fffffu, "1.23794e+27", "1.23794e+27"},
      {0x43a777c4u, "334.93567", "3.3493567e+02"},
      {0xc452441eu, "-841.06433", "-8.4106433e+02"},
      {0x3f4ccccdu, "0.8", "8e-01"},
      {0x4ceb79a3u, "123456792", "1.2345679e+08"},  // a whole number with all its digits
      {0x3727c5acu, "1e-05", "1e-05"},
      {0x501502f9u, "1e+10", "1e+10"},
      {0x50800000u, "17179869184", "1.717987e+10"},
      {0x00000001u, "1e-45", "1e-45"},
      {0x00800000u, "1.1754944e-38", "1.1754944e-38"},
      {0x7f7fffffu, "3.4028235e+38", "3.4028235e+38"},
      {0x358637bcu, "9.999999e-07", "9.999999e-07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(FromBits<float>(c.bits), false), c.plain) << std::hex << c.bits;
    EXPECT_EQ(Text(FromBits<float>(c.bits), true), c.scientific) << std::hex << c.bits;
  }
}

TEST(DecimalTable, DoublesAsTheLibraryWritesThem) {
  struct Case {
    std::uint64_t bits;
    const char* plain;
    const char* scientific;
  } cases[] = {
      {0x1080000000000000ull, "3.2978681700337323e-229", "3.2978681700337323e-229"},
      {0x10f0000000000000ull, "4.2212712576431773e-227", "4.2212712576431773e-227"},
      {0x2040000000000000ull, "2.3866690339840662e-153", "2.3866690339840662e-153"},
      {0x2190000000000000ull, "5.0052077379577523e-147", "5.0052077379577523e-147"},
      {0x69c0000000000000ull, "2.4494416553286712e+201", "2.4494416553286712e+201"},
      {0x44b52d02c7e14af6ull, "1e+23", "1e+23"},
      {0x3fb999999999999aull, "0.1", "1e-01"},
      {0x4340000000000000ull, "9007199254740992", "9.007199254740992e+15"},
      {0x0000000000000001ull, "5e-324", "5e-324"},
      {0x7fefffffffffffffull, "1.7976931348623157e+308", "1.7976931348623157e+308"},
      {0x430c6bf526340008ull, "1000000000000001", "1.000000000000001e+15"},
      {0x4341c37937e08000ull, "1e+16", "1e+16"},
      {0x3fe5555555555555ull, "0.6666666666666666", "6.666666666666666e-01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(FromBits<double>(c.bits), false), c.plain) << std::hex << c.bits;
    EXPECT_EQ(Text(FromBits<double>(c.bits), true), c.scientific) << std::hex << c.bits;
  }
}

TEST(DecimalTable, ReadsAsTheLibraryReads) {
  struct Case {
    const char* text;
    std::errc ec;
    int length;  // characters read
    std::uint64_t bits;
  } cases[] = {
      {"12.5", std::errc{}, 4, 0x4029000000000000ull},
      {"130e-1", std::errc{}, 6, 0x402a000000000000ull},
      {"0.1", std::errc{}, 3, 0x3fb999999999999aull},
      {"9007199254740993", std::errc{}, 16, 0x4340000000000000ull},  // halfway: to even
      {"2E-3x", std::errc{}, 4, 0x3f60624dd2f1a9fcull},
      {"5.", std::errc{}, 2, 0x4014000000000000ull},
      {"1e", std::errc{}, 1, 0x3ff0000000000000ull},
      {"1e400", std::errc::result_out_of_range, 5, 0},
      {"1e-400", std::errc::result_out_of_range, 6, 0},
      {"0e-400", std::errc{}, 6, 0},
      {".", std::errc::invalid_argument, 0, 0},
      {"+1", std::errc::invalid_argument, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string s = c.text;
    double value = 0;
    const auto r = DecimalFromChars(s.data(), s.data() + s.size(), value);
    EXPECT_EQ(r.ec, c.ec) << s;
    EXPECT_EQ(r.ptr - s.data(), c.length) << s;
    if (c.ec == std::errc{}) {
      EXPECT_EQ(FromBits<double>(c.bits), value) << s;
    }
  }
}

}  // namespace
}  // namespace vand
