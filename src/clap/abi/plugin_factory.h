#pragma once
// The factory through which a host lists the plug-ins of a module and
// creates instances of them.

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";

// Every call is [thread-safe].
struct PluginFactory {
  uint32_t (*get_plugin_count)(const PluginFactory* factory);
  // Null for an index out of range.
  const PluginDescriptor* (*get_plugin_descriptor)(const PluginFactory* factory, uint32_t index);
  // Null when the id is unknown or the host's version is not compatible.
  const Plugin* (*create_plugin)(const PluginFactory* factory, const Host* host,
                                 const char* plugin_id);
};

#if defined(__LP64__)
static_assert(sizeof(PluginFactory) == 24);
#endif

}  // namespace zumbak::clap
