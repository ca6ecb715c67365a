#include "editor/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace zumbak::testing {
namespace {

std::string text_of(float v) {
  std::string out;
  append_plain_number(out, v);
  return out;
}

TEST(NumberText, WritesTheShortestTextWithoutExponent) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1"},
      {0.0f, "0"},
      {0.5f, "0.5"},
      {0.8f, "0.8"},
      {1e-7f, "0.0000001"},
      {0.001f, "0.001"},
      {1.0f / 11.0f, "0.09090909"},
      {0.60206f, "0.60206"},
      // Whole floats above 2^24: of the texts of equal length that read back,
      // the exact one.
      {123456789.0f, "123456792"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
      {std::numeric_limits<float>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.value;
}

// Over a spread of bit patterns (subnormals, the unit range, huge values):
// plain decimal only, and it reads back to the very same float.
TEST(NumberText, EveryFiniteFloatReadsBackExactly) {
  for (uint64_t bits = 0; bits < 0x7f800000u; bits += 0x1f3d5b) {
    const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
    const std::string text = text_of(v);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    float back = -1.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(ec, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v)) << text;
  }
}

}  // namespace
}  // namespace zumbak::testing
