/*
 * Pins the parameter table that the rest of the plug-in addresses by index. Ids map to host
 * numbers by a hash and to positions by param_index, while kIdOrder lists those positions sorted
 * by id. A changed hash, a moved entry or a different default fails here instead of silently
 * shifting what a saved id or number refers to.
 */
#include "lib/params/parameter_table.h"

#include <gtest/gtest.h>

#include <set>

namespace zumbak::testing {
namespace {

// The set's insert reports false for a number already present, so two ids that collide fail on the
// later one in table order.
TEST(ParameterTable, HostNumbersAreDistinctAndFitIn31Bits) {
  std::set<uint32_t> seen;
  for (const ParamInfo& p : kParams) {
    const uint32_t n = host_number(p.id);
    EXPECT_EQ(n & 0x80000000u, 0u) << p.id;
    EXPECT_TRUE(seen.insert(n).second) << p.id;
  }
}

TEST(ParameterTable, HostNumberFollowsTheIdHash) {
  // "run": (114 * 31 + 117) * 31 + 110. "master" wraps past 2^32 and lands
  // on bit 31 (3213699682), which is cleared; "sd_snappy" hashes to
  // 2593953025 before the clear.
  struct Case {
    std::string_view id;
    uint32_t number;
  };
  constexpr Case kCases[] = {
      {"run", 113291u},        {"tempo", 110245659u},     {"ac_level", 2040064295u},
      {"master", 1066216034u}, {"sd_snappy", 446469377u}, {"variation", 2065539603u},
  };
  for (const Case& c : kCases) EXPECT_EQ(host_number(c.id), c.number) << c.id;
}

TEST(ParameterTable, IndicesFollowTheTableOrder) {
  // The accent level, the kit's controls in their own order, then the tail.
  static_assert(param_index("ac_level") == 0);
  for (std::size_t c = 0; c < kKitControlCount; ++c)
    EXPECT_EQ(kParams[1 + c].id, kKitControls[c].id);
  // Index 0 is the accent level, so the first entry after the kit's controls sits at one plus
  // their count. The static_asserts below stop the build if the tail is reordered.
  constexpr std::size_t tail = 1 + kKitControlCount;
  static_assert(param_index("master") == tail);
  static_assert(param_index("tempo") == tail + 1);
  static_assert(param_index("variation") == tail + 2);
  static_assert(param_index("run") == tail + 3);
  static_assert(param_index("select") == tail + 4);
  static_assert(kParamCount == tail + 5);
  EXPECT_EQ(kParams[param_index("bd_decay")].name, "BASS DRUM decay");
}

TEST(ParameterTable, StepCountsAndDefaultsPerKind) {
  for (const ParamInfo& p : kParams) {
    switch (p.kind) {
      case ParamKind::Float:
        EXPECT_EQ(p.step_count, 0) << p.id;
        // The round trip through float changes a double such as 0.8, so this holds just for
        // defaults that are exact float values.
        EXPECT_EQ(p.default_plain, static_cast<double>(static_cast<float>(p.default_plain)))
            << p.id << " default is a 32-bit float";
        break;
      case ParamKind::Switch:
        EXPECT_EQ(p.step_count, 1) << p.id;
        EXPECT_EQ(p.default_plain, 0.0) << p.id;
        break;
      case ParamKind::Integer:
        EXPECT_EQ(p.step_count, 11) << p.id;
        EXPECT_EQ(p.default_plain, 1.0);
        break;
      case ParamKind::Enumeration:
        EXPECT_EQ(p.step_count, 2) << p.id;
        EXPECT_EQ(p.default_plain, 0.0);
        break;
    }
  }
  // The default is log10(120 / 30), since the tempo position is an exponent over 30 BPM.
  EXPECT_EQ(kParams[param_index("tempo")].default_plain, static_cast<double>(0.60206002f));
  EXPECT_FLOAT_EQ(tempo_bpm(kParams[param_index("tempo")].default_plain), 120.0f);
}

TEST(ParameterTable, IdOrderIsByteOrder) {
  // Strictly rising neighbours also prove that no id, and so no index, appears twice.
  for (std::size_t k = 1; k < kParamCount; ++k) {
    EXPECT_LT(kParams[kIdOrder[k - 1]].id, kParams[kIdOrder[k]].id);
  }
  EXPECT_EQ(kParams[kIdOrder.front()].id, "ac_level");
  EXPECT_EQ(kParams[kIdOrder.back()].id, "variation");
}

}  // namespace
}  // namespace zumbak::testing
