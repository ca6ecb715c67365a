/*
 * Ties the module's lifetime to the object: the constructor loads and initialises it, and the
 * destructor undoes only the steps that succeeded.
 */
#include "support/clap/clap_module.h"

#include <dlfcn.h>

#include <cstdlib>

namespace zumbak::testing {

std::string ClapModule::path() {
  // An installed copy instead of the built one, for checking an install.
  const char* installed = std::getenv("ZUMBAK_TEST_CLAP_MODULE");
  // An empty variable counts as unset.
  return installed != nullptr && *installed != '\0' ? installed : ZUMBAK_CLAP_MODULE_PATH;
}

ClapModule::ClapModule(const std::string& file) {
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) return;
  entry_ = static_cast<const clap::PluginEntry*>(dlsym(handle_, clap::kEntrySymbol));
  // A failed init leaves entry_ set, so loaded() still returns true, but the destructor then skips
  // deinit.
  if (entry_ != nullptr) initialised_ = entry_->init(file.c_str());
}

ClapModule::~ClapModule() {
  // deinit must run before dlclose, since entry_ points into the loaded module.
  if (initialised_) entry_->deinit();
  if (handle_ != nullptr) dlclose(handle_);
}

void* ClapModule::symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

const clap::PluginFactory* ClapModule::factory() const {
  if (entry_ == nullptr) return nullptr;
  return static_cast<const clap::PluginFactory*>(entry_->get_factory(clap::kPluginFactoryId));
}

}  // namespace zumbak::testing
