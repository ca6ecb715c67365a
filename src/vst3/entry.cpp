// The module's only exported symbols, as a Linux host looks them up: it
// calls ModuleEntry with the library's handle after loading it, asks
// GetPluginFactory for the factory, and calls ModuleExit before unloading.
// Entries and exits may nest; the factory needs no set-up of its own.

#include <atomic>

#include "vst3/factory.h"

namespace {
std::atomic<int> g_entries{0};
}

#define ZUMBAK_EXPORT extern "C" __attribute__((visibility("default")))

ZUMBAK_EXPORT bool ModuleEntry(void*) {
  g_entries.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

ZUMBAK_EXPORT bool ModuleExit() {
  int n = g_entries.load(std::memory_order_acquire);
  while (n > 0 && !g_entries.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

ZUMBAK_EXPORT zumbak::vst3::IPluginFactory* GetPluginFactory() {
  zumbak::vst3::IPluginFactory3& factory = zumbak::vst3::module_factory();
  factory.addRef();
  return &factory;
}
