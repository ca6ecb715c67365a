/*
 * Pins down how command text becomes numbers and how floats become unsigned integers. The two
 * readers take the whole text or return an empty optional, but they treat size differently:
 * `read_decimal` turns a huge value into infinity, while `read_whole` refuses one past 64 bits.
 * `truncate_to` accepts every float and clamps what does not fit, with NaN giving 0.
 */
#include "editor/command_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace zumbak::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CommandNumbers, DecimalNumbersReadToTheNearestFloat) {
  // Floats near 2^24 are 2 apart, so 16777217 lies between 16777216 and 16777218. The twenty-digit
  // exponents do not fit a 64-bit integer, yet a zero mantissa must still give 0 and a nonzero one
  // infinity.
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"0.5", 0.5f},
      {"+1", 1.0f},
      {"-3", -3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"007", 7.0f},
      {"1e-7", 1e-7f},
      {"1E+2", 100.0f},
      {"2.5e0", 2.5f},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},  // halfway: to even
      {"1e-40", 1e-40f},          // subnormal, not flushed
      {"1e50", kInf},
      {"-1e50", -kInf},
      {"1e-50", 0.0f},
      {"0e99999999999999999999", 0.0f},
      {"1e99999999999999999999", kInf},
      {"0.000001e-99999999999999", 0.0f},
      {"INF", kInf},
      {"-Infinity", -kInf},
      {"+iNf", kInf},
  };
  for (const auto& c : cases) {
    const auto v = read_decimal(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    // Comparing bits tells 0.0 from -0.0, which `==` would not.
    EXPECT_EQ(std::bit_cast<uint32_t>(*v), std::bit_cast<uint32_t>(c.value)) << c.text;
  }
  // NaN has many bit patterns and never equals itself, so it is checked apart from the table.
  for (const char* text : {"nan", "NaN", "-NAN", "+nan"}) {
    const auto v = read_decimal(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_TRUE(std::isnan(*v)) << text;
  }
}

// Several of these, such as " 1", "0x10" and "nan(1)", are accepted by `strtof`, so a reader built
// on it alone would fail here.
TEST(CommandNumbers, DecimalNumbersRejectAnythingElse) {
  for (const char* text : {"",    " 1",     "1 ",      "1\t",       "1\n", ".",   "+",    "-",
                           "e5",  "1e",     "1e+",     "1e-x",      "+-1", "--1", "0x10", "1.2.3",
                           "1,5", "nan(1)", "infinit", "infinityy", "in",  "1f",  "١"}) {
    EXPECT_FALSE(read_decimal(text).has_value()) << text;
  }
}

TEST(CommandNumbers, WholeNumbersAreUnsigned64BitDigits) {
  EXPECT_EQ(read_whole("0"), 0u);
  EXPECT_EQ(read_whole("+1"), 1u);
  EXPECT_EQ(read_whole("007"), 7u);
  // This is 2^64 - 1, the largest value accepted; one more, in the list below, is refused rather
  // than wrapped or clamped.
  EXPECT_EQ(read_whole("18446744073709551615"), std::numeric_limits<uint64_t>::max());
  for (const char* text : {"", "+", "++1", "-0", "-1", "1.0", "1e2", " 1", "1 ", "inf",
                           "18446744073709551616", "99999999999999999999999"}) {
    EXPECT_FALSE(read_whole(text).has_value()) << text;
  }
}

// Casting an out-of-range float or NaN to an integer is undefined in C++, so the limits must be
// tested before the cast.
TEST(CommandNumbers, TruncationTowardZeroSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(truncate_to<uint32_t>(1.9f), 1u);
  EXPECT_EQ(truncate_to<uint32_t>(700.8f), 700u);
  EXPECT_EQ(truncate_to<uint32_t>(-0.5f), 0u);
  EXPECT_EQ(truncate_to<uint32_t>(-kInf), 0u);
  EXPECT_EQ(truncate_to<uint32_t>(nan), 0u);
  EXPECT_EQ(truncate_to<uint32_t>(4294967040.0f), 4294967040u);  // largest float below 2^32
  EXPECT_EQ(truncate_to<uint32_t>(4294967296.0f), 4294967295u);
  EXPECT_EQ(truncate_to<uint32_t>(kInf), 4294967295u);
  // 2^63 fits `uint64_t` but not `int64_t`, so a conversion that went through the signed type
  // would fail here.
  EXPECT_EQ(truncate_to<uint64_t>(9223372036854775808.0f), 9223372036854775808u);
  EXPECT_EQ(truncate_to<uint64_t>(1e30f), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(truncate_to<uint64_t>(nan), 0u);
}

}  // namespace
}  // namespace zumbak::testing
