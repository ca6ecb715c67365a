#pragma once
// The plug-in descriptor that hosts list when they scan, and the table of
// calls through which a host drives one instance. The bracketed notes say on
// which thread and in which state the host may make each call.

#include "clap/abi/basics.h"
#include "clap/abi/process.h"

namespace zumbak::clap {

struct PluginDescriptor {
  Version clap_version;
  const char* id;  // reverse-domain identifier, stable for good
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;   // may be null
  const char* support_url;  // may be null
  const char* version;
  const char* description;
  const char* const* features;  // null-terminated list of keywords
};

// Some of the standard's feature keywords.
inline constexpr char kFeatureInstrument[] = "instrument";
inline constexpr char kFeatureDrumMachine[] = "drum-machine";
inline constexpr char kFeatureStereo[] = "stereo";

struct Plugin {
  const PluginDescriptor* desc;
  void* plugin_data;  // the plug-in's own

  // [main-thread] After creation; false means the host destroys the instance.
  bool (*init)(const Plugin* plugin);
  // [main-thread & !active]
  void (*destroy)(const Plugin* plugin);
  // [main-thread & !active] The rate and the block sizes stay fixed until
  // deactivation.
  bool (*activate)(const Plugin* plugin, double sample_rate, uint32_t min_frames_count,
                   uint32_t max_frames_count);
  // [main-thread & active]
  void (*deactivate)(const Plugin* plugin);
  // [audio-thread & active & !processing]
  bool (*start_processing)(const Plugin* plugin);
  // [audio-thread & active & processing]
  void (*stop_processing)(const Plugin* plugin);
  // [audio-thread & active] Silences everything; parameter values stay.
  void (*reset)(const Plugin* plugin);
  // [audio-thread & active & processing]
  ProcessStatus (*process)(const Plugin* plugin, const Process* process);
  // [thread-safe] Never called before init.
  const void* (*get_extension)(const Plugin* plugin, const char* id);
  // [main-thread] Answers Host::request_callback.
  void (*on_main_thread)(const Plugin* plugin);
};

#if defined(__LP64__)
static_assert(sizeof(PluginDescriptor) == 88);
static_assert(offsetof(PluginDescriptor, id) == 16);
static_assert(offsetof(PluginDescriptor, features) == 80);
static_assert(sizeof(Plugin) == 96);
static_assert(offsetof(Plugin, init) == 16);
static_assert(offsetof(Plugin, process) == 72);
static_assert(offsetof(Plugin, on_main_thread) == 88);
#endif

}  // namespace zumbak::clap
