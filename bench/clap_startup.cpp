// The work a host pays to bring one Zumbak.clap instance up: load the module,
// init its entry, get the plug-in factory, create one instance, init it and
// activate it at 48 kHz. Everything from dlopen to activated happens inside
// start_up(), so that a profiler can count that alone:
//
//   valgrind --tool=callgrind --toggle-collect='*start_up*' build/release/bench/zumbak_clap_startup
//
// and read "Collected" (instructions); or run it under `perf stat -e
// instructions` for the whole process. The optional argument is the module's
// path (default: the one built beside this program).

#include <dlfcn.h>

#include <cstdio>

#include "clap/abi/entry.h"
#include "clap/abi/host.h"
#include "clap/abi/plugin_factory.h"

namespace {

using namespace zumbak::clap;

const void* no_extension(const Host*, const char*) {
  return nullptr;
}
void ignore(const Host*) {}

const Host kHost = {kVersion, nullptr,      "startup", "Zumbak", "",
                    "1",      no_extension, ignore,    ignore,   ignore};

struct Instance {
  void* module = nullptr;
  const PluginEntry* entry = nullptr;
  const Plugin* plugin = nullptr;
};

// Kept out of line under its own name for --toggle-collect.
[[gnu::noinline]] bool start_up(const char* path, Instance& out) {
  out.module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!out.module) return false;
  out.entry = static_cast<const PluginEntry*>(dlsym(out.module, kEntrySymbol));
  if (!out.entry || !out.entry->init(path)) return false;
  const auto* factory = static_cast<const PluginFactory*>(out.entry->get_factory(kPluginFactoryId));
  if (!factory || factory->get_plugin_count(factory) != 1) return false;
  const PluginDescriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
  out.plugin = factory->create_plugin(factory, &kHost, descriptor->id);
  if (!out.plugin || !out.plugin->init(out.plugin)) return false;
  return out.plugin->activate(out.plugin, 48000.0, 1, 4096);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : ZUMBAK_CLAP_PATH;
  Instance instance;
  if (!start_up(path, instance)) {
    std::fprintf(stderr, "could not bring %s up to activated: %s\n", path,
                 instance.module ? "a call failed" : dlerror());
    return 1;
  }
  instance.plugin->deactivate(instance.plugin);
  instance.plugin->destroy(instance.plugin);
  instance.entry->deinit();
  dlclose(instance.module);
  std::printf("activated %s at 48000 Hz\n", path);
  return 0;
}
