#pragma once
// The preset-discovery factory: one provider that lists the factory presets
// twice over, so that hosts that index only one kind of location find them
// either way: as content of the plug-in itself (location kind "plugin", no
// path) and as the presets of a file location that is this module's own file.

#include "clap/abi/preset_discovery.h"

namespace zumbak {

extern const clap::PresetDiscoveryFactory kClapPresetDiscoveryFactory;

// Whether a location of a host's preset-load call is one this provider
// declared.
bool is_factory_preset_location(uint32_t location_kind, const char* location);

}  // namespace zumbak
