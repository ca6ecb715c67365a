/*
 * Checks the text side of ParameterSet in both directions: value_text turns a normalised value
 * into what the user reads, and text_to_normalised turns typed text into a normalised value or
 * rejects it. The entry tests go full circle, from text to normalised value to stored value, then
 * back to text or to the plain value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lib/params/parameter_set.h"

namespace zumbak::testing {
namespace {

TEST(ParameterText, FreshSetShowsItsDefaults) {
  ParameterSet set;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    const ParamInfo& p = kParams[i];
    const std::string id(p.id);
    std::string expected;
    if (id == "tempo") {
      expected = "120 BPM";
    } else if (id == "select") {
      expected = "BD";
    } else if (id == "variation") {
      expected = "A";
    } else if (p.kind == ParamKind::Switch) {
      expected = "Off";
    } else if (id == "ac_level") {
      // This id also ends in "_level", so it has to be picked out before the suffix test below,
      // which expects 0.800.
      expected = "0.500";
    } else if (id == "master" || id.ends_with("_level")) {
      expected = "0.800";
    } else {
      expected = "0.500";  // tone, decay, snappy and tuning
    }
    EXPECT_EQ(set.value_text(i, set.normalised(i)), expected) << id;
  }
}

struct ShowCase {
  std::string_view id;
  double normalised;
  std::string_view text;
};

// Inputs above 1 show the top value, and a switch needs more than one half to be on. For "select",
// 0.5 of 11 steps is 5.5, which goes up to row 6, RS.
TEST(ParameterText, ShowsTheSnappedValue) {
  const ShowCase cases[] = {
      {"bd_level", 2.0 / 3.0, "0.667"},
      {"bd_level", 0.0, "0.000"},
      {"bd_level", 1.0, "1.000"},
      {"bd_level", 1.5, "1.000"},
      {"bd_level", 0.0025, "0.003"},
      {"bd_level", 0.0999, "0.100"},
      {"tempo", 0.0, "30 BPM"},
      {"tempo", 1.0, "300 BPM"},
      {"tempo", 0.602, "120 BPM"},
      {"tempo", 0.5, "95 BPM"},  // 94.87 rounds to 95
      {"select", 0.0, "AC"},
      {"select", 0.5, "RS"},
      {"select", 1.0, "CH"},
      {"select", 3.0, "CH"},
      {"variation", 0.5, "AB"},
      {"variation", 1.0, "B"},
      {"run", 0.5, "Off"},
      {"run", 1.0, "On"},
      {"cp_alt", 0.51, "On"},
  };
  ParameterSet set;
  for (const ShowCase& c : cases) {
    // The lookup is dereferenced unchecked, so each id in the cases must exist in the table.
    EXPECT_EQ(set.value_text(*set.find_id(c.id), c.normalised), c.text)
        << c.id << " " << c.normalised;
  }
}

struct EntryCase {
  std::string_view id;
  std::string_view text;
  std::optional<std::string_view> shown;  // nullopt: the text is rejected
};

// Well-formed numbers out of range are pulled to the nearest end, while malformed ones are
// rejected. Row and variation names must match in case, and so must the BPM unit. The switch cases
// are never rejected: "true" and "on" in mixed case mean On, and the other texts, even an empty
// one, mean Off.
TEST(ParameterText, TextEntrySetsWhatItShowsOrIsRejected) {
  // This is 1e400 written out, too large for a double without using an exponent. The string must
  // outlive the cases, which hold only a view of it.
  const std::string four_hundred_digits = "1" + std::string(400, '0');
  const EntryCase cases[] = {
      {"tempo", "120 BPM", "120 BPM"},
      {"tempo", "120BPM", "120 BPM"},
      {"tempo", "120", "120 BPM"},
      {"tempo", "  120 BPM  ", "120 BPM"},
      {"tempo", "120BPMBPM", "120 BPM"},
      {"tempo", "120 bpm", std::nullopt},
      {"tempo", "BPM", std::nullopt},
      {"tempo", "fast", std::nullopt},
      {"tempo", "600", "300 BPM"},
      {"tempo", "20", "30 BPM"},
      {"tempo", "0", "30 BPM"},
      {"tempo", "-5", "30 BPM"},
      {"tempo", "1e30", "300 BPM"},
      {"tempo", "1e309 BPM", "300 BPM"},
      {"tempo", "1e-400", "30 BPM"},
      {"bd_level", "0.25", "0.250"},
      {"bd_level", " 0.4 ", "0.400"},
      {"bd_level", "2", "1.000"},
      {"bd_level", "-1", "0.000"},
      {"bd_level", "+0.5", "0.500"},
      {"bd_level", ".5", "0.500"},
      {"bd_level", "5e-1", "0.500"},
      {"bd_level", "0.0005", "0.001"},
      {"bd_level", "1e99", "1.000"},
      // Beyond a float, and beyond a double: overflow reads as infinity and
      // underflow as zero, whatever the width that runs out.
      {"bd_level", "1e308", "1.000"},
      {"bd_level", "1e309", "1.000"},
      {"bd_level", "-1e309", "0.000"},
      {"bd_level", "1e99999999999999999999", "1.000"},
      {"bd_level", four_hundred_digits, "1.000"},
      {"bd_level", "0.00000000001e50", "1.000"},
      {"bd_level", "100000e-60", "0.000"},
      {"bd_level", "0.000001e-400", "0.000"},
      {"bd_level", "0.5 dB", std::nullopt},
      {"bd_level", "0,5", std::nullopt},
      {"bd_level", "", std::nullopt},
      {"bd_level", "nan", std::nullopt},
      {"bd_level", "inf", std::nullopt},
      {"bd_level", "0x1p-1", std::nullopt},
      {"bd_level", "+-1", std::nullopt},
      {"select", "CH", "CH"},
      {"select", " SD ", "SD"},
      {"select", "ch", std::nullopt},
      {"select", "XX", std::nullopt},
      {"select", "3", std::nullopt},
      {"variation", "AB", "AB"},
      {"variation", "B", "B"},
      {"variation", "ab", std::nullopt},
      {"variation", "C", std::nullopt},
      {"run", "TRUE", "On"},
      {"run", "On", "On"},
      {"run", "oN", "On"},
      {"run", "yes", "Off"},
      {"run", "1", "Off"},
      {"run", "", "Off"},
  };
  for (const EntryCase& c : cases) {
    // A fresh set for each case keeps an earlier entry from showing through.
    ParameterSet set;
    const std::size_t i = *set.find_id(c.id);
    const std::optional<double> n = set.text_to_normalised(i, c.text);
    if (!c.shown) {
      EXPECT_FALSE(n) << c.id << " '" << c.text << "'";
      continue;
    }
    // The assertion ends the test on an empty result, because the next line dereferences it.
    ASSERT_TRUE(n) << c.id << " '" << c.text << "'";
    set.set_normalised(i, *n);
    EXPECT_EQ(set.value_text(i, set.normalised(i)), *c.shown) << c.id << " '" << c.text << "'";
  }
}

TEST(ParameterText, TempoEntrySnapsToTheGrid) {
  ParameterSet set;
  const std::size_t tempo = param_index("tempo");
  set.set_normalised(tempo, *set.text_to_normalised(tempo, "120 BPM"));
  // 120 BPM lies at log10(120 / 30) = 0.60206, which snaps to 0.602. The untouched default is not
  // on this grid, so typing the tempo already shown still moves the stored value slightly.
  EXPECT_EQ(set.plain(tempo), static_cast<double>(0.602f));
  set.set_normalised(tempo, *set.text_to_normalised(tempo, "600"));
  EXPECT_EQ(set.plain(tempo), 1.0);
  // A negative tempo has no logarithm, yet it must land on the bottom of the range like other low
  // entries.
  set.set_normalised(tempo, *set.text_to_normalised(tempo, "-5"));
  EXPECT_EQ(set.plain(tempo), 0.0);
}

// Each row code has to survive the trip through a fraction between 0 and 1 and come back as its
// exact index, since the comparison allows no rounding error.
TEST(ParameterText, SelectEntryGivesTheRowIndex) {
  ParameterSet set;
  const std::size_t select = param_index("select");
  for (std::size_t row = 0; row < kRowCodes.size(); ++row) {
    set.set_normalised(select, *set.text_to_normalised(select, kRowCodes[row]));
    EXPECT_EQ(set.plain(select), static_cast<double>(row)) << kRowCodes[row];
  }
}

}  // namespace
}  // namespace zumbak::testing
