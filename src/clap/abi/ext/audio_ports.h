#pragma once
// Audio ports: the plug-in's audio inputs and outputs, scanned by the host
// while the plug-in is deactivated.

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
inline constexpr char kPortMono[] = "mono";
inline constexpr char kPortStereo[] = "stereo";

// AudioPortInfo::flags
inline constexpr uint32_t kAudioPortIsMain = 1u << 0;
inline constexpr uint32_t kAudioPortSupports64Bits = 1u << 1;
inline constexpr uint32_t kAudioPortPrefers64Bits = 1u << 2;
inline constexpr uint32_t kAudioPortRequiresCommonSampleSize = 1u << 3;

struct AudioPortInfo {
  Id id;  // stable; inputs and outputs may share ids
  char name[kNameSize];
  uint32_t flags;
  uint32_t channel_count;
  const char* port_type;  // kPortMono, kPortStereo, other, or null
  Id in_place_pair;       // kInvalidId when not processed in place
};

struct PluginAudioPorts {
  // [main-thread]
  uint32_t (*count)(const Plugin* plugin, bool is_input);
  // [main-thread]
  bool (*get)(const Plugin* plugin, uint32_t index, bool is_input, AudioPortInfo* info);
};

inline constexpr uint32_t kAudioPortsRescanNames = 1u << 0;
inline constexpr uint32_t kAudioPortsRescanFlags = 1u << 1;
inline constexpr uint32_t kAudioPortsRescanChannelCount = 1u << 2;
inline constexpr uint32_t kAudioPortsRescanPortType = 1u << 3;
inline constexpr uint32_t kAudioPortsRescanInPlacePair = 1u << 4;
inline constexpr uint32_t kAudioPortsRescanList = 1u << 5;

struct HostAudioPorts {
  bool (*is_rescan_flag_supported)(const Host* host, uint32_t flag);
  void (*rescan)(const Host* host, uint32_t flags);
};

#if defined(__LP64__)
static_assert(offsetof(AudioPortInfo, name) == 4);
static_assert(offsetof(AudioPortInfo, flags) == 260);
static_assert(offsetof(AudioPortInfo, channel_count) == 264);
static_assert(offsetof(AudioPortInfo, port_type) == 272);
static_assert(offsetof(AudioPortInfo, in_place_pair) == 280);
static_assert(sizeof(AudioPortInfo) == 288);
static_assert(sizeof(PluginAudioPorts) == 16 && sizeof(HostAudioPorts) == 16);
#endif

}  // namespace zumbak::clap
