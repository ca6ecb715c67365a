#pragma once
// Audio-ports configurations: named layouts of the main ports that the host
// may offer in a menu and select while the plug-in is deactivated.

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtAudioPortsConfig[] = "clap.audio-ports-config";

struct AudioPortsConfig {
  Id id;
  char name[kNameSize];
  uint32_t input_port_count;
  uint32_t output_port_count;
  bool has_main_input;
  uint32_t main_input_channel_count;
  const char* main_input_port_type;
  bool has_main_output;
  uint32_t main_output_channel_count;
  const char* main_output_port_type;
};

struct PluginAudioPortsConfig {
  // [main-thread]
  uint32_t (*count)(const Plugin* plugin);
  // [main-thread]
  bool (*get)(const Plugin* plugin, uint32_t index, AudioPortsConfig* config);
  // [main-thread & !active] True when the configuration is now in effect.
  bool (*select)(const Plugin* plugin, Id config_id);
};

struct HostAudioPortsConfig {
  void (*rescan)(const Host* host);
};

#if defined(__LP64__)
static_assert(offsetof(AudioPortsConfig, input_port_count) == 260);
static_assert(offsetof(AudioPortsConfig, has_main_input) == 268);
static_assert(offsetof(AudioPortsConfig, main_input_channel_count) == 272);
static_assert(offsetof(AudioPortsConfig, main_input_port_type) == 280);
static_assert(offsetof(AudioPortsConfig, has_main_output) == 288);
static_assert(offsetof(AudioPortsConfig, main_output_channel_count) == 292);
static_assert(offsetof(AudioPortsConfig, main_output_port_type) == 296);
static_assert(sizeof(AudioPortsConfig) == 304);
static_assert(sizeof(PluginAudioPortsConfig) == 24);
#endif

}  // namespace zumbak::clap
