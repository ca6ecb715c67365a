#pragma once
// The one symbol a CLAP module exports: `clap_entry`, a table the host finds
// by name after loading the module. init receives the module's path and may
// be called more than once (balanced by deinit); get_factory answers a
// factory id with the factory or null.

#include "clap/abi/basics.h"

namespace zumbak::clap {

struct PluginEntry {
  Version clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)();
  const void* (*get_factory)(const char* factory_id);
};

inline constexpr char kEntrySymbol[] = "clap_entry";

#if defined(__LP64__)
static_assert(sizeof(PluginEntry) == 40);
static_assert(offsetof(PluginEntry, init) == 16);
static_assert(offsetof(PluginEntry, get_factory) == 32);
#endif

}  // namespace zumbak::clap
