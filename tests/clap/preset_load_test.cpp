// The preset-load extension: a factory preset loaded by the location and key
// its provider gave is exactly the state its document restores; anything
// else fails through the host's preset-load extension and changes nothing.

#include "clap/abi/ext/preset_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clap/abi/preset_discovery.h"
#include "presets/factory_presets.h"
#include "support/clap/hosted_plugin.h"
#include "support/clap/memory_streams.h"
#include "support/host_number.h"

namespace zumbak::testing {
namespace {

// Loads factory presets by location and key and judges the outcome by the bytes `save` returns. A
// second plug-in on the same host restores the preset's document as plain state and serves as the
// reference. The fake host records successful loads and errors, so the tests see both the return
// value and what the host was told. Playback, failing requests and a host without its own
// preset-load extension are covered as well.
class ClapPresetLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.init());
    ASSERT_TRUE(restored.init());
    ext = static_cast<const clap::PluginPresetLoad*>(plugin.extension(clap::kExtPresetLoad));
    ASSERT_NE(ext, nullptr);
  }

  // Puts the host in its main-thread role before each call, so a test that wants a call from
  // another thread has to bypass this helper.
  bool load(uint32_t kind, const char* location, const char* key) {
    host.role = ThreadRole::Main;
    return ext->from_location(plugin.plugin(), kind, location, key);
  }

  ClapModule module;
  FakeHost host;
  HostedPlugin plugin{module, host};
  HostedPlugin restored{module, host};
  const clap::PluginPresetLoad* ext = nullptr;
};

// The state the preset's document restores, with the name of the preset
// loaded in its own field.
std::string with_preset_name(const FactoryPreset& preset) {
  std::string doc(preset.document);
  doc.insert(doc.size() - 2, R"(,"preset":")" + std::string(preset.name) + '"');
  return doc;
}

TEST_F(ClapPresetLoad, BothIdsNameTheSameExtension) {
  EXPECT_EQ(plugin.extension(clap::kExtPresetLoadDraft), ext);
}

TEST_F(ClapPresetLoad, EachPresetByKeyIsTheStateItsDocumentRestores) {
  const std::string module_path = ClapModule::path();
  for (const FactoryPreset& preset : factory_presets()) {
    const std::string key(preset.key);
    ASSERT_TRUE(restored.load(framed(std::string(preset.document))));
    ASSERT_TRUE(load(clap::kPresetLocationPlugin, nullptr, key.c_str())) << key;
    EXPECT_EQ(restored.save(), framed(std::string(preset.document))) << key;
    EXPECT_EQ(plugin.save(), framed(with_preset_name(preset))) << key;
    ASSERT_FALSE(host.presets_loaded.empty());
    EXPECT_EQ(host.presets_loaded.back().kind, clap::kPresetLocationPlugin);
    EXPECT_EQ(host.presets_loaded.back().location, "(null)");
    EXPECT_EQ(host.presets_loaded.back().key, key);
  }
  EXPECT_TRUE(host.preset_load_errors.empty());

  // The same presets through the module's own file, the other declared location.
  const FactoryPreset& last = factory_presets().back();
  ASSERT_TRUE(load(clap::kPresetLocationFile, module_path.c_str(), std::string(last.key).c_str()));
  EXPECT_EQ(plugin.save(), framed(with_preset_name(last)));
  EXPECT_EQ(host.presets_loaded.back().location, module_path);
}

TEST_F(ClapPresetLoad, LoadingWhileActiveRestartsFromThePresetAndPlaysIt) {
  ASSERT_TRUE(plugin.activate(48000.0) && plugin.start_processing());
  ASSERT_TRUE(load(clap::kPresetLocationPlugin, nullptr, "warehouse-floor"));
  // With the host's transport stopped and `run` off, a preset stays silent;
  // switching `run` on plays its first step at once.
  StereoBlock quiet(256);
  plugin.process(quiet, EventList());
  // Exact zeros are required, so even a faint tail of earlier sound would fail here.
  EXPECT_TRUE(std::all_of(quiet.left.begin(), quiet.left.end(), [](float x) { return x == 0.0f; }));
  StereoBlock out(256);
  EventList events;
  // The switch comes at offset 0 of a 256-frame block, and a sound is expected within that same
  // block.
  events.param_value(0, host_number_of("run"), 1.0);
  plugin.process(out, events);
  EXPECT_TRUE(std::any_of(out.left.begin(), out.left.end(), [](float x) { return x != 0.0f; }));
}

TEST_F(ClapPresetLoad, UnknownKeysAndLocationsFailAndChangeNothing) {
  ASSERT_TRUE(load(clap::kPresetLocationPlugin, nullptr, "garage-amp"));
  // The reference state and the count are taken after one successful load, so a failing call that
  // resets the plug-in to another state or reports a load shows up below.
  const std::vector<unsigned char> before = plugin.save();
  const std::size_t loaded = host.presets_loaded.size();

  struct Case {
    const char* what;
    uint32_t kind;
    const char* location;
    const char* key;
  };
  const Case cases[] = {
      {"unknown key", clap::kPresetLocationPlugin, nullptr, "no-such-preset"},
      {"a name, not a key", clap::kPresetLocationPlugin, nullptr, "Warehouse Floor"},
      {"no key", clap::kPresetLocationPlugin, nullptr, nullptr},
      {"another file", clap::kPresetLocationFile, "/nonexistent/preset.zumbak", "init"},
      {"a file kind without a path", clap::kPresetLocationFile, nullptr, "init"},
      {"an unknown kind", 9, nullptr, "init"},
  };
  for (const Case& c : cases) {
    // Cleared before each case, so that exactly one error can be demanded of each instead of a
    // running total.
    host.preset_load_errors.clear();
    EXPECT_FALSE(load(c.kind, c.location, c.key)) << c.what;
    EXPECT_EQ(plugin.save(), before) << c.what;
    ASSERT_EQ(host.preset_load_errors.size(), 1u) << c.what;
    EXPECT_FALSE(host.preset_load_errors[0].message.empty()) << c.what;
  }
  // Compares the count from before the loop: no failing case may have told the host of a loaded
  // preset.
  EXPECT_EQ(host.presets_loaded.size(), loaded);

  // Off the main thread nothing is loaded and the host hears nothing.
  host.role = ThreadRole::Audio;
  // Calls the extension directly, since `load` would set the role back to the main thread.
  // Location and kind are valid, which leaves the thread as the reason for the refusal.
  EXPECT_FALSE(ext->from_location(plugin.plugin(), clap::kPresetLocationPlugin, nullptr, "init"));
  EXPECT_EQ(plugin.save(), before);
}

// A host with the params extension, asked for before init.
class ClapPresetLoadWithParams : public ClapPresetLoad {
 protected:
  void SetUp() override {
    host.offer_params = true;
    ClapPresetLoad::SetUp();
  }
};

TEST_F(ClapPresetLoadWithParams, ALoadMakesTheHostReadTheValuesAgainAndMarksTheProjectChanged) {
  ASSERT_TRUE(load(clap::kPresetLocationPlugin, nullptr, "warehouse-floor"));
  EXPECT_EQ(host.rescans, (std::vector<uint32_t>{clap::kParamRescanValues}));
  EXPECT_EQ(host.dirty_marks, 1);
  EXPECT_EQ(host.dirty_marks_off_main, 0);

  // A load that fails changed nothing: the host is asked nothing.
  EXPECT_FALSE(load(clap::kPresetLocationPlugin, nullptr, "no-such-preset"));
  host.role = ThreadRole::Audio;
  EXPECT_FALSE(ext->from_location(plugin.plugin(), clap::kPresetLocationPlugin, nullptr, "init"));
  EXPECT_EQ(host.rescans.size(), 1u);
  EXPECT_EQ(host.dirty_marks, 1);
}

TEST_F(ClapPresetLoad, AHostWithoutItsOwnExtensionStillLoads) {
  // With nothing to report to, the return value is the one sign of success or failure, and both
  // outcomes still have to be right.
  host.offer_preset_load = false;
  EXPECT_TRUE(load(clap::kPresetLocationPlugin, nullptr, "beach-road"));
  EXPECT_FALSE(load(clap::kPresetLocationPlugin, nullptr, "no-such-preset"));
  EXPECT_TRUE(host.presets_loaded.empty());
  EXPECT_TRUE(host.preset_load_errors.empty());
}

}  // namespace
}  // namespace zumbak::testing
