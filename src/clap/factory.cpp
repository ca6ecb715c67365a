/*
 * Offers the host a single descriptor at index 0 and builds an instance once the host, its version
 * and the requested identifier have passed.
 */
#include "clap/factory.h"

#include <cstring>
#include <new>

#include "clap/descriptor.h"
#include "clap/instance.h"

namespace zumbak {

namespace {

uint32_t plugin_count(const clap::PluginFactory*) {
  return 1;
}

const clap::PluginDescriptor* plugin_descriptor(const clap::PluginFactory*, uint32_t index) {
  return index == 0 ? &clap_descriptor() : nullptr;
}

const clap::Plugin* create_plugin(const clap::PluginFactory*, const clap::Host* host,
                                  const char* plugin_id) {
  if (host == nullptr || plugin_id == nullptr) return nullptr;
  if (!clap::version_is_compatible(host->clap_version)) return nullptr;
  if (std::strcmp(plugin_id, clap_descriptor().id) != 0) return nullptr;
  // An exception must not cross the C interface, so exhausted memory becomes a null result.
  try {
    // The returned table lives inside the instance, which stays allocated until the table's
    // destroy deletes it.
    return (new ClapInstance(host))->clap_plugin();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

const clap::PluginFactory kClapPluginFactory = {plugin_count, plugin_descriptor, create_plugin};

}  // namespace zumbak
