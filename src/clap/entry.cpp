// The module's only exported symbol. A host loads the module, finds
// `clap_entry`, calls init with the module's path (balanced calls of init and
// deinit may nest), asks for the plug-in factory and, when done, calls deinit
// before unloading. The factories (plug-ins, and the preset discovery that
// lists the factory presets) are handed out only between init and deinit.

#include "clap/abi/entry.h"

#include <atomic>
#include <cstring>

#include "clap/factory.h"
#include "clap/module_path.h"
#include "clap/preset_discovery.h"

namespace zumbak {

namespace {

std::atomic<int> g_init_count{0};

bool entry_init(const char* plugin_path) {
  if (plugin_path == nullptr) return false;
  remember_module_path(plugin_path);
  g_init_count.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void entry_deinit() {
  int count = g_init_count.load(std::memory_order_acquire);
  while (count > 0 && !g_init_count.compare_exchange_weak(count, count - 1)) {
  }
}

const void* entry_get_factory(const char* factory_id) {
  if (factory_id == nullptr || g_init_count.load(std::memory_order_acquire) == 0) return nullptr;
  if (std::strcmp(factory_id, clap::kPluginFactoryId) == 0) return &kClapPluginFactory;
  if (std::strcmp(factory_id, clap::kPresetDiscoveryFactoryId) == 0 ||
      std::strcmp(factory_id, clap::kPresetDiscoveryFactoryDraftId) == 0) {
    return &kClapPresetDiscoveryFactory;
  }
  return nullptr;
}

}  // namespace

}  // namespace zumbak

extern "C" __attribute__((visibility("default"))) const zumbak::clap::PluginEntry clap_entry = {
    zumbak::clap::kVersion, zumbak::entry_init, zumbak::entry_deinit, zumbak::entry_get_factory};
