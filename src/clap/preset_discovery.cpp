// The preset provider. Its data is the constant preset table, so indexing
// reads no file, opens no window and waits for nothing; the only thing made
// per provider is the provider table itself.

#include "clap/preset_discovery.h"

#include <cstring>
#include <new>

#include "clap/descriptor.h"
#include "clap/module_path.h"
#include "lib/base/identity.h"
#include "presets/factory_presets.h"

namespace zumbak {

namespace {

const clap::PresetProviderDescriptor kDescriptor = {
    clap::kVersion, "com.zumbak.rhythm.factory-presets", "Zumbak factory presets", "Zumbak"};

struct Provider {
  clap::PresetProvider table;
  const clap::PresetIndexer* indexer;
};

const clap::PresetIndexer* indexer_of(const clap::PresetProvider* provider) {
  return static_cast<const Provider*>(provider->provider_data)->indexer;
}

bool provider_init(const clap::PresetProvider* provider) {
  const clap::PresetIndexer* indexer = indexer_of(provider);
  if (indexer->declare_location == nullptr) return false;
  const clap::PresetLocation inside = {clap::kPresetIsFactoryContent, "Zumbak factory presets",
                                       clap::kPresetLocationPlugin, nullptr};
  const bool declared = indexer->declare_location(indexer, &inside);
  // The same presets again as the contents of the module's file, for hosts
  // that index file locations only. The path lives as long as the module,
  // so the indexer may keep the pointer.
  const std::string_view path = module_path();
  if (!path.empty()) {
    if (indexer->declare_filetype != nullptr) {
      const clap::PresetFiletype file = {"Zumbak plug-in", "The factory presets inside Zumbak.clap",
                                         "clap"};
      indexer->declare_filetype(indexer, &file);
    }
    const clap::PresetLocation in_file = {clap::kPresetIsFactoryContent, "Zumbak factory presets",
                                          clap::kPresetLocationFile, path.data()};
    indexer->declare_location(indexer, &in_file);
  }
  return declared;
}

void provider_destroy(const clap::PresetProvider* provider) {
  delete static_cast<const Provider*>(provider->provider_data);
}

bool provider_get_metadata(const clap::PresetProvider*, uint32_t location_kind,
                           const char* location, const clap::PresetMetadataReceiver* receiver) {
  if (receiver == nullptr || receiver->begin_preset == nullptr) return false;
  if (!is_factory_preset_location(location_kind, location)) {
    if (receiver->on_error != nullptr) {
      receiver->on_error(receiver, 0, "not a location of Zumbak's factory presets");
    }
    return false;
  }
  const clap::UniversalPluginId plugin = {"clap", clap_descriptor().id};
  // The texts of the table are views into constant arrays that end in a
  // zero, so their data() reads as a C string.
  for (const FactoryPreset& preset : factory_presets()) {
    if (!receiver->begin_preset(receiver, preset.name.data(), preset.key.data())) break;
    if (receiver->add_plugin_id != nullptr) receiver->add_plugin_id(receiver, &plugin);
    if (receiver->set_flags != nullptr)
      receiver->set_flags(receiver, clap::kPresetIsFactoryContent);
    if (receiver->add_creator != nullptr) receiver->add_creator(receiver, "Zumbak");
    if (receiver->set_description != nullptr) {
      receiver->set_description(receiver, preset.description.data());
    }
    if (receiver->add_feature != nullptr) receiver->add_feature(receiver, preset.style.data());
  }
  return true;
}

const void* provider_get_extension(const clap::PresetProvider*, const char*) {
  return nullptr;
}

uint32_t factory_count(const clap::PresetDiscoveryFactory*) {
  return 1;
}

const clap::PresetProviderDescriptor* factory_get_descriptor(const clap::PresetDiscoveryFactory*,
                                                             uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}

const clap::PresetProvider* factory_create(const clap::PresetDiscoveryFactory*,
                                           const clap::PresetIndexer* indexer,
                                           const char* provider_id) {
  if (indexer == nullptr || provider_id == nullptr) return nullptr;
  if (!clap::version_is_compatible(indexer->clap_version)) return nullptr;
  if (std::strcmp(provider_id, kDescriptor.id) != 0) return nullptr;
  auto* provider = new (std::nothrow) Provider{};
  if (provider == nullptr) return nullptr;
  provider->indexer = indexer;
  provider->table = {&kDescriptor,          provider,
                     provider_init,         provider_destroy,
                     provider_get_metadata, provider_get_extension};
  return &provider->table;
}

}  // namespace

bool is_factory_preset_location(uint32_t location_kind, const char* location) {
  if (location_kind == clap::kPresetLocationPlugin) return location == nullptr;
  return location_kind == clap::kPresetLocationFile && is_module_file(location);
}

const clap::PresetDiscoveryFactory kClapPresetDiscoveryFactory = {
    factory_count, factory_get_descriptor, factory_create};

}  // namespace zumbak
