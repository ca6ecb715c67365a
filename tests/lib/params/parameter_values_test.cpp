/*
 * Checks how a ParameterSet turns values given from outside into the ones it holds and hands out.
 * Normalised input is held in range and snapped by parameter kind, plain input is held in range
 * without snapping, and a modulation offset moves the engine's value while the plain value stays
 * put. The table tests build a new set for each row, so no row depends on the one before. The last
 * test looks parameters up by text id and by host number, including numbers that belong to no
 * parameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib/params/parameter_set.h"

namespace zumbak::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rounds an expected value to 32-bit precision. The comparisons are exact, and 0.667 as a double
// is not equal to 0.667f widened to a double.
double f32(double v) {
  return static_cast<double>(static_cast<float>(v));
}

struct NormalisedCase {
  std::size_t index;
  double normalised;
  double plain;
};

// Floats snap to thousandths: 0.0625 becomes 0.063. Stepped parameters are scaled by their highest
// plain value and then rounded, so select at 0.5 gives 0.5 x 11 = 5.5 and then 6. Switches turn on
// only above one half. NaN ends as 0.
TEST(ParameterValues, SetNormalisedSnapsPerKind) {
  const std::size_t level = param_index("bd_level");
  const std::size_t select = param_index("select");
  const std::size_t variation = param_index("variation");
  const std::size_t sw = param_index("lt_alt");
  const NormalisedCase cases[] = {
      {level, 2.0 / 3.0, f32(0.667)},
      {level, 1.5, 1.0},
      {level, -0.2, 0.0},
      {level, kNaN, 0.0},
      {level, 0.0025, f32(0.003)},  // a half step rounds away from zero
      {level, 0.0625, f32(0.063)},
      {level, 0.9995, 1.0},
      {level, 0.00049, 0.0},
      {select, 0.5, 6.0},  // 5.5 rounds to 6
      {select, 1.0, 11.0},
      {select, 2.0, 11.0},
      {select, -1.0, 0.0},
      {variation, 0.25, 1.0},  // 0.5 rounds to 1
      {variation, 0.75, 2.0},
      {variation, 0.2, 0.0},
      {sw, 0.5, 0.0},  // exactly half is off
      {sw, 0.5000001, 1.0},
      {sw, 7.0, 1.0},
      {sw, kNaN, 0.0},
  };
  for (const NormalisedCase& c : cases) {
    ParameterSet set;
    set.set_normalised(c.index, c.normalised);
    EXPECT_EQ(set.plain(c.index), c.plain) << kParams[c.index].id << " <- " << c.normalised;
  }
}

TEST(ParameterValues, FloatNormalisedIsTheSnappedPlainValue) {
  ParameterSet set;
  const std::size_t i = param_index("sd_tone");
  set.set_normalised(i, 2.0 / 3.0);
  EXPECT_EQ(set.normalised(i), set.plain(i));
  EXPECT_EQ(set.value_text(i, set.normalised(i)), "0.667");
}

TEST(ParameterValues, DefaultsAreStoredUnsnapped) {
  ParameterSet set;
  // Snapping would have turned this default into 0.602, which is a slightly different tempo.
  EXPECT_EQ(set.plain(param_index("tempo")), static_cast<double>(0.60206002f));
  EXPECT_EQ(set.plain(param_index("master")), f32(0.8));
  EXPECT_EQ(set.plain(param_index("select")), 1.0);
  EXPECT_NEAR(set.normalised(param_index("select")), 1.0 / 11.0, 1e-15);
  EXPECT_EQ(set.normalised(param_index("variation")), 0.0);
  EXPECT_EQ(set.normalised(param_index("run")), 0.0);
  EXPECT_EQ(set.editor_width().load(), 960u);
}

struct PlainCase {
  std::string_view id;
  double plain;
  double stored;
  double normalised;
};

TEST(ParameterValues, SetPlainHoldsTheValueInRangeWithoutSnapping) {
  const PlainCase cases[] = {
      {"bd_level", 0.1234, 0.1234, 0.1234},  // not snapped
      {"bd_level", 1.7, 1.0, 1.0},
      {"bd_level", -0.5, 0.0, 0.0},
      {"bd_level", kNaN, 0.0, 0.0},
      {"variation", 7.0, 2.0, 1.0},
      {"variation", 1.0, 1.0, 0.5},
      {"select", -3.0, 0.0, 0.0},
      {"select", 11.0, 11.0, 1.0},
      {"run", 1.0, 1.0, 1.0},
      {"run", 5.0, 1.0, 1.0},
  };
  for (const PlainCase& c : cases) {
    ParameterSet set;
    // The optional is dereferenced unchecked, so each id in the table has to exist.
    const std::size_t i = *set.find_id(c.id);
    set.set_plain(i, c.plain);
    EXPECT_EQ(set.plain(i), c.stored) << c.id << " " << c.plain;
    EXPECT_EQ(set.normalised(i), c.normalised) << c.id;
  }
}

struct ModulationCase {
  std::string_view id;
  double plain;
  double offset;
  double engine;
};

// The offset is in plain units, not normalised ones: select at 1.0 with 2.4 gives 3.4, and the
// nearest step is 3.
TEST(ParameterValues, ModulationMovesOnlyTheEngineValue) {
  const ModulationCase cases[] = {
      {"bd_level", 0.5, 0.25, 0.75},
      {"bd_level", 0.8, 0.5, 1.0},  // held in range
      {"bd_level", 0.3, -1.0, 0.0},
      {"select", 1.0, 2.4, 3.0},  // stepped: nearest step
      {"select", 10.0, 5.0, 11.0},
      {"variation", 0.0, 1.5, 2.0},
      {"run", 0.0, 0.6, 1.0},
      {"run", 1.0, -0.6, 0.0},
      {"bd_level", 0.1234, 0.0, 0.1234},  // no offset: the stored
                                          // value as it is
      {"bd_level", 0.5, kNaN, 0.5},       // an unusable offset clears
  };
  for (const ModulationCase& c : cases) {
    ParameterSet set;
    const std::size_t i = *set.find_id(c.id);
    set.set_plain(i, c.plain);
    set.set_modulation(i, c.offset);
    EXPECT_NEAR(set.engine_value(i), c.engine, 1e-12) << c.id << " + " << c.offset;
    EXPECT_EQ(set.plain(i), c.plain) << c.id;
    // Taking the offset back must give exactly the stored value, hence the exact comparison here
    // and the tolerance above, where a sum is involved.
    set.set_modulation(i, 0.0);
    EXPECT_EQ(set.engine_value(i), c.plain) << c.id;
  }
}

TEST(ParameterValues, FindsParametersByIdAndHostNumber) {
  ParameterSet set;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    EXPECT_EQ(set.find_id(kParams[i].id), i);
    EXPECT_EQ(set.find_host_number(host_number(kParams[i].id)), i);
  }
  EXPECT_FALSE(set.find_id("BD_LEVEL"));
  EXPECT_FALSE(set.find_id(""));
  // Numbers beside each host number, and at both ends, belong to none.
  auto taken = [](uint32_t n) {
    // A neighbouring number may by chance belong to another parameter, so it has to be ruled out
    // before a failed lookup can be expected.
    for (const ParamInfo& p : kParams) {
      if (host_number(p.id) == n) return true;
    }
    return false;
  };
  for (const ParamInfo& p : kParams) {
    const uint32_t n = host_number(p.id);
    // Unsigned arithmetic wraps, so both neighbours are defined even at the ends of the range. If
    // the top bit is already set, the third number is n itself and the taken check skips it.
    for (uint32_t near : {n - 1, n + 1, n | 0x80000000u}) {
      if (!taken(near)) {
        EXPECT_FALSE(set.find_host_number(near)) << p.id << " " << near;
      }
    }
  }
  EXPECT_FALSE(set.find_host_number(0));
  EXPECT_FALSE(set.find_host_number(0xffffffffu));
}

}  // namespace
}  // namespace zumbak::testing
