// The factory presets: every document is exactly what the state writer
// writes, it sets the whole state whatever was there before, and the table
// holds what preset browsers need.

#include "presets/factory_presets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"
#include "support/fresh_state_document.h"

namespace zumbak::testing {
namespace {

TEST(FactoryPresets, EachDocumentLoadsAndSavesAgainToTheSameBytes) {
  for (const FactoryPreset& preset : factory_presets()) {
    ParameterSet params;
    ASSERT_TRUE(load_state(params, preset.document)) << preset.key;
    EXPECT_EQ(write_state(params), preset.document) << preset.key;
  }
}

TEST(FactoryPresets, EachSetsTheWholeStateWhateverCameBefore) {
  // Loaded over the last preset instead of a new instance, each preset still
  // leaves exactly its own state: none keeps a value of the one before.
  const auto presets = factory_presets();
  ParameterSet params;
  ASSERT_TRUE(load_state(params, presets.back().document));
  for (const FactoryPreset& preset : presets) {
    ASSERT_TRUE(load_state(params, preset.document)) << preset.key;
    EXPECT_EQ(write_state(params), preset.document) << preset.key;
  }
}

TEST(FactoryPresets, InitIsANewInstanceAndTheRestArePlayableRhythms) {
  const auto presets = factory_presets();
  ASSERT_FALSE(presets.empty());
  EXPECT_EQ(presets.front().name, "Init");
  EXPECT_EQ(presets.front().document, kFreshStateDocument);
  EXPECT_GE(presets.size(), 25u);  // Init and at least 24 rhythms

  std::set<std::string> keys, names;
  for (const FactoryPreset& preset : presets) {
    EXPECT_TRUE(keys.insert(std::string(preset.key)).second) << preset.key;
    EXPECT_TRUE(names.insert(std::string(preset.name)).second) << preset.name;
    EXPECT_FALSE(preset.style.empty()) << preset.key;
    EXPECT_FALSE(preset.description.empty()) << preset.key;
    if (&preset == &presets.front()) continue;

    ParameterSet params;
    ASSERT_TRUE(load_state(params, preset.document));
    const PatternMemory::Masks masks = params.pattern().snapshot();
    auto heard = [&](std::size_t pattern) {
      bool any = false;  // rows after the accent row
      for (std::size_t row = 1; row < PatternMemory::kRows; ++row) {
        any = any || masks[pattern * PatternMemory::kRows + row] != 0;
      }
      return any;
    };
    EXPECT_TRUE(heard(0) && heard(1)) << preset.key << ": a main pattern and a variation";
    // Loading a preset into a stopped host must not start the internal clock.
    EXPECT_EQ(params.plain(param_index("run")), 0.0) << preset.key;
  }
}

TEST(FactoryPresets, FoundByKeyOrByNameInAnyCase) {
  struct Case {
    std::string_view text;
    std::string_view key;  // empty: none
  };
  const Case cases[] = {
      {"warehouse-floor", "warehouse-floor"},
      {"Warehouse Floor", "warehouse-floor"},
      {"WAREHOUSE floor", "warehouse-floor"},
      {"init", "init"},
      {"Init", "init"},
      {"warehouse", ""},
      {"Warehouse-Floor", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const FactoryPreset* found = find_factory_preset_named(c.text);
    EXPECT_EQ(found != nullptr ? found->key : std::string_view(), c.key) << c.text;
  }
  EXPECT_EQ(find_factory_preset("Warehouse Floor"), nullptr);  // keys only
}

}  // namespace
}  // namespace zumbak::testing
