// The preset-discovery factory as a host's indexer meets it: one provider,
// which declares the factory presets inside the plug-in and in the module's
// own file, and describes each preset of either location alike.

#include "clap/abi/preset_discovery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "presets/factory_presets.h"
#include "support/clap/clap_module.h"

namespace zumbak::testing {
namespace {

// Plays the part of a host that indexes presets. The fixture gets the factory from the module and
// creates the provider with a recording indexer, so the declared locations are known once `init`
// has returned. Tests then hand those locations back to `get_metadata` with a recording receiver
// and compare the result with the factory preset table. Both recorders are C function tables that
// find their C++ object through a data pointer, so neither object may move while its table is in
// use.
struct Declared {
  std::vector<clap::PresetLocation> locations;
  std::vector<std::string> location_paths;  // "(null)" for none
  std::vector<std::string> filetype_extensions;
};

// An indexer that keeps what the provider declares.
struct Indexer {
  Declared declared;
  clap::PresetIndexer table{};

  // The lambdas capture nothing, since only then do they convert to the plain function pointers
  // the table holds. `indexer_data` carries the object instead; a copied `Indexer` would still
  // record into the one it was copied from.
  Indexer() {
    table.clap_version = clap::kVersion;
    table.name = "Zumbak test indexer";
    table.indexer_data = this;
    table.declare_filetype = [](const clap::PresetIndexer* i, const clap::PresetFiletype* f) {
      self(i).declared.filetype_extensions.emplace_back(f->file_extension);
      return true;
    };
    table.declare_location = [](const clap::PresetIndexer* i, const clap::PresetLocation* l) {
      // The struct is copied with the provider's own pointers in it, and the listing test later
      // passes that `location` pointer back. The text is also copied into `location_paths` at the
      // same index, where a null path becomes a visible word.
      self(i).declared.locations.push_back(*l);
      self(i).declared.location_paths.emplace_back(l->location != nullptr ? l->location : "(null)");
      return true;
    };
    table.declare_soundpack = [](const clap::PresetIndexer*, const clap::PresetSoundpack*) {
      return true;
    };
    // This indexer offers no extensions, so the provider has to manage with the basic table.
    table.get_extension = [](const clap::PresetIndexer*, const char*) -> const void* {
      return nullptr;
    };
  }
  static Indexer& self(const clap::PresetIndexer* i) {
    return *static_cast<Indexer*>(i->indexer_data);
  }
};

// One preset as the receiver heard it. The ids, creators and features are lists, so a value
// reported twice shows up as an additional entry instead of overwriting the first.
struct Seen {
  std::string name, key, description;
  std::vector<std::string> plugin_ids, creators, features;
  uint32_t flags = 0;
};

// A metadata receiver that keeps every preset it is told about; it stops the
// provider after `stop_after` presets.
struct Receiver {
  std::vector<Seen> presets;
  std::vector<std::string> errors;
  // The default can never equal a real count, so a receiver takes every preset unless a test
  // lowers it.
  std::size_t stop_after = SIZE_MAX;
  clap::PresetMetadataReceiver table{};

  Receiver() {
    table.receiver_data = this;
    table.on_error = [](const clap::PresetMetadataReceiver* r, int32_t, const char* msg) {
      self(r).errors.emplace_back(msg);
    };
    table.begin_preset = [](const clap::PresetMetadataReceiver* r, const char* name,
                            const char* key) {
      Receiver& s = self(r);
      // With `stop_after` at 3, the calls that find 0, 1 and 2 presets are accepted and the fourth
      // returns false, leaving exactly three entries.
      if (s.presets.size() == s.stop_after) return false;
      s.presets.push_back({name, key, "", {}, {}, {}, 0});
      return true;
    };
    table.add_plugin_id = [](const clap::PresetMetadataReceiver* r,
                             const clap::UniversalPluginId* id) {
      // The detail callbacks write to the latest preset, so they depend on the provider calling
      // `begin_preset` first; on an empty list `back()` would be undefined. ABI and id are joined
      // with a colon so that one comparison covers both.
      self(r).presets.back().plugin_ids.push_back(std::string(id->abi) + ":" + id->id);
    };
    table.set_soundpack_id = [](const clap::PresetMetadataReceiver*, const char*) {};
    table.set_flags = [](const clap::PresetMetadataReceiver* r, uint32_t flags) {
      self(r).presets.back().flags = flags;
    };
    table.add_creator = [](const clap::PresetMetadataReceiver* r, const char* creator) {
      self(r).presets.back().creators.emplace_back(creator);
    };
    table.set_description = [](const clap::PresetMetadataReceiver* r, const char* text) {
      self(r).presets.back().description = text;
    };
    table.set_timestamps = [](const clap::PresetMetadataReceiver*, clap::Timestamp,
                              clap::Timestamp) {};
    table.add_feature = [](const clap::PresetMetadataReceiver* r, const char* feature) {
      self(r).presets.back().features.emplace_back(feature);
    };
    table.add_extra_info = [](const clap::PresetMetadataReceiver*, const char*, const char*) {};
  }
  static Receiver& self(const clap::PresetMetadataReceiver* r) {
    return *static_cast<Receiver*>(r->receiver_data);
  }
};

class PresetDiscovery : public ::testing::Test {
 protected:
  // The order is fixed: loaded module, factory, descriptor, provider, `init`. Each step uses the
  // result of the one before, so the first failure ends the set-up.
  void SetUp() override {
    ASSERT_TRUE(module.loaded());
    factory = static_cast<const clap::PresetDiscoveryFactory*>(
        module.entry().get_factory(clap::kPresetDiscoveryFactoryId));
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->count(factory), 1u);
    const clap::PresetProviderDescriptor* desc = factory->get_descriptor(factory, 0);
    ASSERT_NE(desc, nullptr);
    provider = factory->create(factory, &indexer.table, desc->id);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->init(provider));
  }
  void TearDown() override {
    // GoogleTest runs this even after a failed `SetUp`, when no provider may exist yet. It also
    // runs before the members are destroyed, so module and indexer are still there while the
    // provider is being destroyed.
    if (provider != nullptr) provider->destroy(provider);
  }

  ClapModule module;
  Indexer indexer;
  const clap::PresetDiscoveryFactory* factory = nullptr;
  const clap::PresetProvider* provider = nullptr;
};

TEST_F(PresetDiscovery, FactoryAnswersBothIdsWithOneProvider) {
  // The draft id has to lead to the same factory object, not just to an equal one, so hosts that
  // know either id get the same provider.
  EXPECT_EQ(module.entry().get_factory(clap::kPresetDiscoveryFactoryDraftId), factory);
  EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);
  const clap::PresetProviderDescriptor* desc = factory->get_descriptor(factory, 0);
  EXPECT_STREQ(desc->name, "Zumbak factory presets");
  EXPECT_STREQ(desc->vendor, "Zumbak");
  EXPECT_EQ(provider->desc, desc);
  // Creation fails for an id the factory did not hand out and for a missing indexer, each time
  // with the other argument valid.
  EXPECT_EQ(factory->create(factory, &indexer.table, "com.zumbak.other"), nullptr);
  EXPECT_EQ(factory->create(factory, nullptr, desc->id), nullptr);
}

TEST_F(PresetDiscovery, DeclaresThePluginItselfAndItsOwnFileAsFactoryContent) {
  const Declared& d = indexer.declared;
  ASSERT_EQ(d.locations.size(), 2u);
  EXPECT_EQ(d.locations[0].kind, clap::kPresetLocationPlugin);
  EXPECT_EQ(d.location_paths[0], "(null)");
  EXPECT_EQ(d.locations[1].kind, clap::kPresetLocationFile);
  // The second location is the module's own binary, which is why the declared file type further
  // down is "clap".
  EXPECT_EQ(d.location_paths[1], ClapModule::path());
  for (const clap::PresetLocation& l : d.locations) {
    EXPECT_EQ(l.flags, clap::kPresetIsFactoryContent);
  }
  EXPECT_EQ(d.filetype_extensions, std::vector<std::string>{"clap"});
}

TEST_F(PresetDiscovery, EachDeclaredLocationListsEveryPresetWithItsMetadata) {
  const auto table = factory_presets();
  for (std::size_t l = 0; l < indexer.declared.locations.size(); ++l) {
    const clap::PresetLocation& location = indexer.declared.locations[l];
    // A fresh receiver for each location keeps the two listings apart; a shared one would hold
    // twice the presets at the second pass.
    Receiver receiver;
    ASSERT_TRUE(provider->get_metadata(provider, location.kind, location.location, &receiver.table))
        << indexer.declared.location_paths[l];
    // This has to be fatal, because the loop below indexes the received presets by the table's
    // size. Matching by index also fixes the order of the listing.
    ASSERT_EQ(receiver.presets.size(), table.size());
    EXPECT_TRUE(receiver.errors.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const Seen& seen = receiver.presets[i];
      EXPECT_EQ(seen.name, table[i].name);
      EXPECT_EQ(seen.key, table[i].key);
      EXPECT_EQ(seen.description, table[i].description);
      EXPECT_EQ(seen.plugin_ids, std::vector<std::string>{"clap:com.zumbak.rhythm"});
      // The preset's style is its one feature; comparing whole lists catches additional entries as
      // well as wrong ones.
      EXPECT_EQ(seen.features, std::vector<std::string>{std::string(table[i].style)});
      EXPECT_EQ(seen.creators, std::vector<std::string>{"Zumbak"});
      EXPECT_EQ(seen.flags, clap::kPresetIsFactoryContent);
    }
  }
}

TEST_F(PresetDiscovery, OtherLocationsAreRefusedAndAReceiverMayStopTheListing) {
  struct Case {
    uint32_t kind;
    const char* location;
  };
  // The path is kept in a local string because one of the cases holds its `c_str()` until the loop
  // is done.
  const std::string module_path = ClapModule::path();
  const Case refused[] = {
      {clap::kPresetLocationFile, "/nonexistent/Other.clap"},
      {clap::kPresetLocationFile, nullptr},
      {clap::kPresetLocationPlugin, module_path.c_str()},  // the plug-in kind has no path
      {7, nullptr},
  };
  for (const Case& c : refused) {
    Receiver receiver;
    EXPECT_FALSE(provider->get_metadata(provider, c.kind, c.location, &receiver.table)) << c.kind;
    EXPECT_TRUE(receiver.presets.empty());
    // A refusal has to be reported to the receiver exactly once, besides the false return, and no
    // preset may have been begun.
    EXPECT_EQ(receiver.errors.size(), 1u);
  }

  Receiver stopping;
  stopping.stop_after = 3;
  // A receiver that stops early is no failure: the call still returns true, and the presets
  // accepted so far stay.
  EXPECT_TRUE(
      provider->get_metadata(provider, clap::kPresetLocationPlugin, nullptr, &stopping.table));
  EXPECT_EQ(stopping.presets.size(), 3u);
}

}  // namespace
}  // namespace zumbak::testing
