/*
 * Checks the step pattern memory: two patterns of twelve rows, each row a mask with one bit per
 * step. Steps are toggled one at a time, and the whole memory is saved to and restored from a
 * nested array of numbers. Restoring is all or nothing, so text that is refused leaves the earlier
 * masks in place.
 */
#include "lib/params/pattern_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace zumbak::testing {
namespace {

constexpr std::string_view kEmpty = "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]";
// The rising numbers make swapped or shifted rows visible, and 65535 is the largest mask sixteen
// steps can give.
constexpr std::string_view kSample = "[[1,2,3,4,5,6,7,8,9,10,11,12],[65535,0,0,0,0,0,0,0,0,0,0,0]]";

TEST(PatternMemory, FreshMemoryIsEmpty) {
  PatternMemory memory;
  EXPECT_EQ(memory.save_text(), kEmpty);
}

TEST(PatternMemory, ToggleFlipsOneBit) {
  PatternMemory memory;
  memory.toggle(1, 11, 15);  // pattern B, row CH, step 16
  // Masks are numbered through both patterns: 1 x 12 + 11 = 23. Step index 15 is bit 15, which is
  // 32768.
  EXPECT_EQ(memory.mask(23), 32768);
  memory.toggle(1, 11, 15);
  EXPECT_EQ(memory.mask(23), 0);
  // Bass drum on steps 1, 5, 9 and 13 of pattern A.
  for (unsigned s : {0u, 4u, 8u, 12u}) memory.toggle(0, 1, s);
  // Bits 0, 4, 8 and 12 add up to 1 + 16 + 256 + 4096 = 4369.
  EXPECT_EQ(memory.mask(1), 4369);
  EXPECT_EQ(memory.save_text(), "[[0,4369,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]");
}

TEST(PatternMemory, RestoreThenSaveGivesTheCompactText) {
  PatternMemory memory;
  ASSERT_TRUE(memory.restore_text(kSample));
  EXPECT_EQ(memory.mask(0), 1);
  EXPECT_EQ(memory.mask(11), 12);
  EXPECT_EQ(memory.mask(12), 65535);
  EXPECT_EQ(memory.save_text(), kSample);
}

// Spaces, tabs and line ends may stand around any token, but saving drops them again.
TEST(PatternMemory, RestoreAcceptsWhiteSpaceBetweenTokens) {
  const std::string spaced =
      " \r\n[ [1, 2,3,4,5,6,7,8,9,10,11,12]\t,\n[65535 ,0,0,0,0,0,0,0,0,0,0,0 ] ]\n ";
  PatternMemory memory;
  ASSERT_TRUE(memory.restore_text(spaced));
  EXPECT_EQ(memory.save_text(), kSample);
}

// Numbers must be plain integers from 0 to 65535: 1.0 and 1e2 are refused although their values
// are whole. The vertical tab in the last row is not JSON white space.
TEST(PatternMemory, MalformedTextChangesNothing) {
  const std::string_view cases[] = {
      "",
      "[]",
      "[[1,2,3,4,5,6,7,8,9,10,11],[0,0,0,0,0,0,0,0,0,0,0,0]]",        // eleven
      "[[1,2,3,4,5,6,7,8,9,10,11,12,13],[0,0,0,0,0,0,0,0,0,0,0,0]]",  // thirteen
      "[[0,0,0,0,0,0,0,0,0,0,0,0]]",                                  // one pattern
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[65536,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,-1]]",
      "[[1.5,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[1.0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[1e2,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[\"1\",0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[null,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[01,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]",    // missing bracket
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]x",  // trailing text
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]][]",
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[[0],0,0,0,0,0,0,0,0,0,0,0]]",
      "{\"a\":[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]}",
      "\xEF\xBB\xBF[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
      "[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]] // note",
      "\v[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]",
  };
  for (const std::string_view text : cases) {
    PatternMemory memory;
    // Starting from a filled memory shows both a partial write and a reset to empty, which a new
    // memory would hide.
    ASSERT_TRUE(memory.restore_text(kSample));
    EXPECT_FALSE(memory.restore_text(text)) << text;
    EXPECT_EQ(memory.save_text(), kSample) << text;
  }
}

}  // namespace
}  // namespace zumbak::testing
