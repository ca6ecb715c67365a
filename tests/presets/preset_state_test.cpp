// A factory preset loaded into a parameter set: its name is saved with the
// state (and only then) and read back from a saved project.

#include "presets/preset_state.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"

namespace zumbak::testing {
namespace {

const FactoryPreset& preset_keyed(std::string_view key) {
  const FactoryPreset* p = find_factory_preset(key);
  EXPECT_NE(p, nullptr) << key;
  return p != nullptr ? *p : factory_presets().front();
}

// The preset's document with the field naming it, as a project saves it.
std::string saved_after_loading(const FactoryPreset& preset) {
  std::string doc(preset.document);
  doc.insert(doc.size() - 2, R"(,"preset":")" + std::string(preset.name) + '"');
  return doc;
}

TEST(PresetState, TheNameIsSavedOnlyAfterAPresetWasLoaded) {
  for (const FactoryPreset& preset : factory_presets()) {
    ParameterSet params;
    ASSERT_TRUE(load_factory_preset(params, preset)) << preset.key;
    EXPECT_EQ(params.loaded_preset(), preset.name);
    EXPECT_EQ(write_state(params), saved_after_loading(preset)) << preset.key;

    // The saved project reopens knowing its preset, byte for byte.
    ParameterSet reopened;
    ASSERT_TRUE(load_state(reopened, write_state(params)));
    EXPECT_EQ(reopened.loaded_preset(), preset.name);
    EXPECT_EQ(write_state(reopened), write_state(params));
    EXPECT_EQ(loaded_factory_preset(reopened), &preset);

    // A document without the field (the preset's own, any older project)
    // names none, and saves without it again.
    ASSERT_TRUE(load_state(reopened, preset.document));
    EXPECT_EQ(reopened.loaded_preset(), "");
    EXPECT_EQ(write_state(reopened), preset.document);
  }
}

TEST(PresetState, AFieldThatNamesNoPresetShowsNone) {
  const std::string base(preset_keyed("init").document);
  const auto with_field = [&](const std::string& text) {
    std::string doc = base;
    doc.insert(doc.size() - 2, R"(,"preset":")" + text + '"');
    return doc;
  };
  ParameterSet params;
  ASSERT_TRUE(load_state(params, with_field("No Such Preset")));
  EXPECT_EQ(loaded_factory_preset(params), nullptr);
  // A name far longer than any preset's reads as none at all.
  ASSERT_TRUE(load_state(params, with_field(std::string(200, 'x'))));
  EXPECT_EQ(params.loaded_preset(), "");
  EXPECT_EQ(write_state(params), base);
}

}  // namespace
}  // namespace zumbak::testing
