#pragma once
// The preset-discovery factory: a host's indexer asks a module for preset
// providers, each of which declares where its presets live (files on disk, or
// inside the plug-in itself) and then describes the presets of a location
// through a metadata receiver. Indexing must be quick and must never ask the
// user anything.

#include "clap/abi/basics.h"

namespace zumbak::clap {

inline constexpr char kPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
// The last draft's id, which hosts of that time ask for; the layout is the same.
inline constexpr char kPresetDiscoveryFactoryDraftId[] = "clap.preset-discovery-factory/draft-2";

// Where the presets of a location are.
inline constexpr uint32_t kPresetLocationFile = 0;    // a file or folder; location is its path
inline constexpr uint32_t kPresetLocationPlugin = 1;  // inside the plug-in; location is null

// Flags of a location, sound pack or preset.
inline constexpr uint32_t kPresetIsFactoryContent = 1u << 0;
inline constexpr uint32_t kPresetIsUserContent = 1u << 1;
inline constexpr uint32_t kPresetIsDemoContent = 1u << 2;
inline constexpr uint32_t kPresetIsFavorite = 1u << 3;

// Seconds since 1970; 0 when unknown.
using Timestamp = uint64_t;
inline constexpr Timestamp kTimestampUnknown = 0;

// A plug-in of any format: abi "clap" with the plug-in's id, for example.
struct UniversalPluginId {
  const char* abi;
  const char* id;
};

// The host's side of get_metadata. Not thread-safe: one provider call at a time.
struct PresetMetadataReceiver {
  void* receiver_data;  // the host's own
  void (*on_error)(const PresetMetadataReceiver* receiver, int32_t os_error,
                   const char* error_message);
  // Starts a preset; a container's presets each need a name and a load key.
  // False tells the provider to stop calling this receiver.
  bool (*begin_preset)(const PresetMetadataReceiver* receiver, const char* name,
                       const char* load_key);
  void (*add_plugin_id)(const PresetMetadataReceiver* receiver, const UniversalPluginId* plugin_id);
  void (*set_soundpack_id)(const PresetMetadataReceiver* receiver, const char* soundpack_id);
  void (*set_flags)(const PresetMetadataReceiver* receiver, uint32_t flags);
  void (*add_creator)(const PresetMetadataReceiver* receiver, const char* creator);
  void (*set_description)(const PresetMetadataReceiver* receiver, const char* description);
  void (*set_timestamps)(const PresetMetadataReceiver* receiver, Timestamp creation_time,
                         Timestamp modification_time);
  // A free-form tag ("house", "kick", "drum") that the host maps onto its own.
  void (*add_feature)(const PresetMetadataReceiver* receiver, const char* feature);
  void (*add_extra_info)(const PresetMetadataReceiver* receiver, const char* key,
                         const char* value);
};

struct PresetFiletype {
  const char* name;
  const char* description;     // may be null
  const char* file_extension;  // without the dot; null or empty matches every file
};

struct PresetLocation {
  uint32_t flags;
  const char* name;
  uint32_t kind;         // kPresetLocationFile or kPresetLocationPlugin
  const char* location;  // a path for a file location, null for the plug-in
};

struct PresetSoundpack {
  uint32_t flags;
  const char* id;
  const char* name;
  const char* description;   // may be null
  const char* homepage_url;  // may be null
  const char* vendor;        // may be null
  const char* image_path;    // may be null
  Timestamp release_timestamp;
};

struct PresetProviderDescriptor {
  Version clap_version;
  const char* id;
  const char* name;
  const char* vendor;  // may be null
};

// One provider, made by the factory for one indexer. Not thread-safe.
struct PresetProvider {
  const PresetProviderDescriptor* desc;
  void* provider_data;  // the provider's own
  // Declares the locations, file types and sound packs through the indexer.
  bool (*init)(const PresetProvider* provider);
  void (*destroy)(const PresetProvider* provider);
  // Describes the presets of one location (for a file location, one file).
  bool (*get_metadata)(const PresetProvider* provider, uint32_t location_kind, const char* location,
                       const PresetMetadataReceiver* metadata_receiver);
  const void* (*get_extension)(const PresetProvider* provider, const char* extension_id);
};

// The host's indexer, handed to create. Its declare calls belong in init.
struct PresetIndexer {
  Version clap_version;
  const char* name;
  const char* vendor;   // may be null
  const char* url;      // may be null
  const char* version;  // may be null
  void* indexer_data;   // the host's own
  bool (*declare_filetype)(const PresetIndexer* indexer, const PresetFiletype* filetype);
  bool (*declare_location)(const PresetIndexer* indexer, const PresetLocation* location);
  bool (*declare_soundpack)(const PresetIndexer* indexer, const PresetSoundpack* soundpack);
  const void* (*get_extension)(const PresetIndexer* indexer, const char* extension_id);
};

// Every call is [thread-safe].
struct PresetDiscoveryFactory {
  uint32_t (*count)(const PresetDiscoveryFactory* factory);
  // Null for an index out of range.
  const PresetProviderDescriptor* (*get_descriptor)(const PresetDiscoveryFactory* factory,
                                                    uint32_t index);
  // Null when the id is unknown; the host frees the provider with destroy.
  const PresetProvider* (*create)(const PresetDiscoveryFactory* factory,
                                  const PresetIndexer* indexer, const char* provider_id);
};

#if defined(__LP64__)
static_assert(sizeof(UniversalPluginId) == 16);
static_assert(sizeof(PresetMetadataReceiver) == 88);
static_assert(offsetof(PresetMetadataReceiver, begin_preset) == 16);
static_assert(offsetof(PresetMetadataReceiver, add_feature) == 72);
static_assert(sizeof(PresetFiletype) == 24);
static_assert(sizeof(PresetLocation) == 32 && offsetof(PresetLocation, kind) == 16);
static_assert(sizeof(PresetSoundpack) == 64 && offsetof(PresetSoundpack, release_timestamp) == 56);
static_assert(sizeof(PresetProviderDescriptor) == 40 &&
              offsetof(PresetProviderDescriptor, id) == 16);
static_assert(sizeof(PresetProvider) == 48 && offsetof(PresetProvider, get_metadata) == 32);
static_assert(sizeof(PresetIndexer) == 88 && offsetof(PresetIndexer, indexer_data) == 48);
static_assert(offsetof(PresetIndexer, get_extension) == 80);
static_assert(sizeof(PresetDiscoveryFactory) == 24);
#endif

}  // namespace zumbak::clap
