/*
 * Loads the plug-in library and turns its exported symbols into a factory that tests can query.
 * Each stage of the constructor runs only if the one before succeeded, and the members record how
 * far it got. The destructor undoes just those stages, so a failed load shows as a null factory().
 */
#include "support/vst3/vst3_module.h"

#include <dlfcn.h>

#include <cstdlib>

#include "support/vst3/host_object.h"

namespace zumbak::testing {

namespace {

using EntryFn = bool (*)(void*);
using ExitFn = bool (*)();
using FactoryFn = vst3::IPluginFactory* (*)();

}  // namespace

std::string Vst3Module::bundle_path() {
  // An installed copy instead of the built one, for checking an install.
  const char* installed = std::getenv("ZUMBAK_TEST_VST3_BUNDLE");
  // A variable that is set but empty counts as unset.
  return installed != nullptr && *installed != '\0' ? installed : ZUMBAK_VST3_BUNDLE_PATH;
}

std::string Vst3Module::library_path() {
  return bundle_path() + "/Contents/x86_64-linux/Zumbak.so";
}

Vst3Module::Vst3Module() {
  handle_ = dlopen(library_path().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) return;
  auto entry = reinterpret_cast<EntryFn>(symbol("ModuleEntry"));
  auto get_factory = reinterpret_cast<FactoryFn>(symbol("GetPluginFactory"));
  // Checked before entry runs, so a library lacking either symbol is never entered and gets no
  // ModuleExit.
  if (entry == nullptr || get_factory == nullptr) return;
  entered_ = entry(handle_);
  if (entered_) factory_ = get_factory();
}

Vst3Module::~Vst3Module() {
  // References go back first, because release() runs code that dlclose may unmap.
  if (factory3_ != nullptr) factory3_->release();
  if (factory2_ != nullptr) factory2_->release();
  if (factory_ != nullptr) factory_->release();
  if (entered_) {
    if (auto exit = reinterpret_cast<ExitFn>(symbol("ModuleExit"))) exit();
  }
  if (handle_ != nullptr) dlclose(handle_);
}

void* Vst3Module::symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

vst3::IPluginFactory2* Vst3Module::factory2() {
  // A failed query stays null, so the next call asks again.
  if (factory2_ == nullptr) factory2_ = query_interface<vst3::IPluginFactory2>(factory_);
  return factory2_;
}

vst3::IPluginFactory3* Vst3Module::factory3() {
  if (factory3_ == nullptr) factory3_ = query_interface<vst3::IPluginFactory3>(factory_);
  return factory3_;
}

}  // namespace zumbak::testing
