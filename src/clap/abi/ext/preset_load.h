#pragma once
// Preset load: the host asks the plug-in to load a preset that a preset
// provider described, by its location and load key, on the main thread. The
// host's side hears that it was loaded, or why not.

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtPresetLoad[] = "clap.preset-load/2";
// The last draft's id; the layout is the same.
inline constexpr char kExtPresetLoadDraft[] = "clap.preset-load.draft/2";

struct PluginPresetLoad {
  // True once loaded. [main-thread]
  bool (*from_location)(const Plugin* plugin, uint32_t location_kind, const char* location,
                        const char* load_key);
};

struct HostPresetLoad {
  // from_location failed; os_error is 0 when no system call failed. [main-thread]
  void (*on_error)(const Host* host, uint32_t location_kind, const char* location,
                   const char* load_key, int32_t os_error, const char* msg);
  // This preset is now loaded; load_key is null unless it came from a
  // container. [main-thread]
  void (*loaded)(const Host* host, uint32_t location_kind, const char* location,
                 const char* load_key);
};

#if defined(__LP64__)
static_assert(sizeof(PluginPresetLoad) == 8);
static_assert(sizeof(HostPresetLoad) == 16 && offsetof(HostPresetLoad, loaded) == 8);
#endif

}  // namespace zumbak::clap
