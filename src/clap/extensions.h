#pragma once
// The plug-in extensions this module offers, one table each, shared by all
// instances (every call finds its instance through the plugin argument).

#include "clap/abi/ext/audio_ports.h"
#include "clap/abi/ext/audio_ports_config.h"
#include "clap/abi/ext/note_ports.h"
#include "clap/abi/ext/params.h"
#include "clap/abi/ext/preset_load.h"
#include "clap/abi/ext/state.h"

namespace zumbak {

extern const clap::PluginAudioPorts kClapAudioPorts;
extern const clap::PluginAudioPortsConfig kClapAudioPortsConfig;
extern const clap::PluginNotePorts kClapNotePorts;
extern const clap::PluginParams kClapParams;
extern const clap::PluginPresetLoad kClapPresetLoad;

// A factory preset loaded as the preset-load extension loads it (the state
// restored, the host told that the values and the project changed, its
// preset-load extension told of the preset), for the panel's selector.
struct FactoryPreset;
class ClapInstance;
bool load_factory_preset_for_host(ClapInstance& instance, const FactoryPreset& preset);
extern const clap::PluginState kClapState;

// The extension table for an id, or null.
const void* clap_extension(const char* id);

}  // namespace zumbak
