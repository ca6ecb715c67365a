// Preset load: a factory preset by the location and key its provider gave
// (or chosen in the panel), loaded on the main thread exactly as a state
// restore loads its document.
// The host's own preset-load extension, when it has one, hears the outcome;
// an unknown location or key changes nothing.

#include "clap/abi/ext/preset_load.h"

#include <string>

#include "clap/abi/ext/params.h"
#include "clap/extensions.h"
#include "clap/instance.h"
#include "clap/preset_discovery.h"
#include "presets/factory_presets.h"
#include "presets/preset_state.h"

namespace zumbak {

namespace {

const void* host_extension(const ClapInstance& s, const char* id) {
  const clap::Host* host = s.host().host();
  if (host == nullptr || host->get_extension == nullptr) return nullptr;
  return host->get_extension(host, id);
}

const clap::HostPresetLoad* host_preset_load(const ClapInstance& s) {
  const void* ext = host_extension(s, clap::kExtPresetLoad);
  if (ext == nullptr) ext = host_extension(s, clap::kExtPresetLoadDraft);
  return static_cast<const clap::HostPresetLoad*>(ext);
}

bool fail(const ClapInstance& s, uint32_t kind, const char* location, const char* key,
          const std::string& message) {
  const clap::HostPresetLoad* host = host_preset_load(s);
  if (host != nullptr && host->on_error != nullptr) {
    host->on_error(s.host().host(), kind, location, key, 0, message.c_str());
  }
  return false;
}

// After a preset's state was applied: what a state load does, and the host
// told.
void loaded(ClapInstance& s, uint32_t kind, const char* location, const char* key) {
  s.state_loaded();
  // The values changed without the host setting them: it reads them again.
  if (const clap::HostParams* params = s.host().params()) {
    if (params->rescan != nullptr) params->rescan(s.host().host(), clap::kParamRescanValues);
  }
  // The pattern changed too, which no parameter shows: the project needs saving.
  s.host().mark_dirty();
  const clap::HostPresetLoad* host = host_preset_load(s);
  if (host != nullptr && host->loaded != nullptr)
    host->loaded(s.host().host(), kind, location, key);
}

bool load(ClapInstance* s, uint32_t kind, const char* location, const char* key) {
  if (!is_factory_preset_location(kind, location)) {
    return fail(*s, kind, location, key, "Zumbak has no presets at this location");
  }
  const FactoryPreset* preset = key != nullptr ? find_factory_preset(key) : nullptr;
  if (preset == nullptr) {
    return fail(*s, kind, location, key,
                "Zumbak has no factory preset '" + std::string(key != nullptr ? key : "") + "'");
  }
  if (!load_factory_preset(s->params(), *preset)) {
    return fail(*s, kind, location, key, "the preset's document does not read");
  }
  loaded(*s, kind, location, key);
  return true;
}

bool from_location(const clap::Plugin* plugin, uint32_t kind, const char* location,
                   const char* key) {
  ClapInstance* s = ClapInstance::from(plugin);
  if (s == nullptr || !s->main_thread_call()) return false;
  try {
    return load(s, kind, location, key);
  } catch (...) {
    // Only memory exhaustion gets here, with nothing applied.
    return false;
  }
}

}  // namespace

const clap::PluginPresetLoad kClapPresetLoad = {from_location};

bool load_factory_preset_for_host(ClapInstance& instance, const FactoryPreset& preset) {
  if (!load_factory_preset(instance.params(), preset)) return false;
  // Where the preset-discovery provider declares it: the plug-in's own
  // content, by its key. The key is a view into a text that ends in a zero.
  loaded(instance, clap::kPresetLocationPlugin, nullptr, preset.key.data());
  return true;
}

}  // namespace zumbak
