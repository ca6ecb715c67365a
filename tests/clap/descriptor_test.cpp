// What a host sees when it scans the module: the entry, the factory and the
// one descriptor.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/clap/clap_module.h"
#include "support/clap/fake_host.h"

namespace zumbak::testing {
namespace {

// A std::string cannot be built from a null pointer, so a null field becomes "<null>". A missing
// text then fails as an ordinary mismatch and stays distinct from an empty one.
std::string text(const char* s) {
  return s == nullptr ? "<null>" : s;
}

TEST(ClapEntry, ExportsVersionAndFactoryOnlyBetweenInitAndDeinit) {
  ClapModule module;
  ASSERT_TRUE(module.loaded()) << ClapModule::path();
  const clap::PluginEntry& entry = module.entry();
  EXPECT_EQ(entry.clap_version.major, 1u);
  EXPECT_EQ(entry.clap_version.minor, 2u);
  EXPECT_EQ(entry.clap_version.revision, 2u);

  EXPECT_NE(entry.get_factory(clap::kPluginFactoryId), nullptr);
  EXPECT_EQ(entry.get_factory("clap.plugin-invalidation-factory/1"), nullptr);
  EXPECT_EQ(entry.get_factory(""), nullptr);

  // Nested init and deinit: the factory stays until the last deinit.
  ASSERT_TRUE(entry.init(ClapModule::path().c_str()));
  // The module's own init and the one just above make two, so this deinit leaves one outstanding
  // and the next, at 179, leaves none.
  entry.deinit();
  EXPECT_NE(entry.get_factory(clap::kPluginFactoryId), nullptr);
  entry.deinit();
  EXPECT_EQ(entry.get_factory(clap::kPluginFactoryId), nullptr);
  // A stray deinit is harmless; init brings the factory back for the
  // module's own deinit on unload.
  entry.deinit();
  ASSERT_TRUE(entry.init(ClapModule::path().c_str()));
  EXPECT_NE(entry.get_factory(clap::kPluginFactoryId), nullptr);
}

TEST(ClapFactory, ListsOnePluginWithTheIdentityDescriptor) {
  ClapModule module;
  const clap::PluginFactory* factory = module.factory();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->get_plugin_count(factory), 1u);
  // With a count of 1 the only valid index is 0, so 1 is the first index past the end.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);

  const clap::PluginDescriptor* d = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_EQ(d->clap_version.minor, 2u);
  EXPECT_EQ(d->clap_version.revision, 2u);
  EXPECT_EQ(text(d->id), "com.zumbak.rhythm");
  EXPECT_EQ(text(d->name), "Zumbak");
  EXPECT_EQ(text(d->vendor), "Zumbak");
  // The url must be present but empty: a null here would come back as "<null>" and fail, whereas
  // the two links below must be null.
  EXPECT_EQ(text(d->url), "");
  EXPECT_EQ(d->manual_url, nullptr);
  EXPECT_EQ(d->support_url, nullptr);
  EXPECT_EQ(text(d->version), "0.1.0");
  EXPECT_EQ(text(d->description), "Tessera Pulse Station emulation");

  std::vector<std::string> features;
  // The feature list carries no length; a null pointer ends it. Comparing whole vectors checks the
  // order as well as the contents.
  for (const char* const* f = d->features; *f != nullptr; ++f) features.emplace_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"instrument", "drum-machine", "stereo"}));
}

TEST(ClapFactory, IdentifierHasTheReverseDomainForm) {
  ClapModule module;
  const clap::PluginFactory* factory = module.factory();
  ASSERT_NE(factory, nullptr);
  const std::string id = factory->get_plugin_descriptor(factory, 0)->id;
  EXPECT_EQ(id.size(), 17u);
  std::vector<std::string> labels;
  std::size_t start = 0;
  // Each pass cuts the label before the next dot: for "com.zumbak.rhythm" the dot at 3 gives
  // "com", the dot at 10 gives "zumbak", and start ends at 11.
  for (std::size_t dot; (dot = id.find('.', start)) != std::string::npos; start = dot + 1) {
    labels.push_back(id.substr(start, dot - start));
  }
  // The text after the last dot has no dot to end it, so it is added here. An id ending in a dot
  // would add an empty label, which the loop below rejects.
  labels.push_back(id.substr(start));
  ASSERT_EQ(labels.size(), 3u);
  bool has_product = false;
  for (const std::string& label : labels) {
    EXPECT_FALSE(label.empty());
    for (char c : label) EXPECT_TRUE(c >= 'a' && c <= 'z') << id;
    has_product = has_product || label == "zumbak";
  }
  EXPECT_TRUE(has_product) << id;
}

TEST(ClapFactory, CreatesOnlyItsOwnPluginForACompatibleHost) {
  ClapModule module;
  const clap::PluginFactory* factory = module.factory();
  ASSERT_NE(factory, nullptr);
  FakeHost host;
  const char* id = factory->get_plugin_descriptor(factory, 0)->id;

  EXPECT_EQ(factory->create_plugin(factory, host.host(), "com.zumbak.other"), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, nullptr, id), nullptr);

  clap::Host draft_host = *host.host();
  // Only the version differs from the host accepted below, so the refusal can be put down to it.
  // CLAP counts versions with major 0 as incompatible.
  draft_host.clap_version = {0, 26, 0};
  EXPECT_EQ(factory->create_plugin(factory, &draft_host, id), nullptr);

  const clap::Plugin* plugin = factory->create_plugin(factory, host.host(), id);
  ASSERT_NE(plugin, nullptr);
  // This compares addresses: the instance must point at the factory's own descriptor, not at an
  // equal copy.
  EXPECT_EQ(plugin->desc, factory->get_plugin_descriptor(factory, 0));
  ASSERT_TRUE(plugin->init(plugin));
  // The instance's code lives in the loaded library, so it must be destroyed before module goes
  // out of scope and unloads it.
  plugin->destroy(plugin);
}

}  // namespace
}  // namespace zumbak::testing
