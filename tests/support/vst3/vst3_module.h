#pragma once
// The built bundle, loaded the way a Linux host loads it: dlopen the .so
// inside Zumbak.vst3/Contents/x86_64-linux, call ModuleEntry with the
// library's handle, ask GetPluginFactory for the factory. Dropping the
// module releases the factory, calls ModuleExit and unloads the library.

#include <string>

#include "vst3/abi/factory.h"

namespace zumbak::testing {

class Vst3Module {
 public:
  Vst3Module();
  ~Vst3Module();
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  static std::string bundle_path();
  static std::string library_path();

  // The symbol of that name exported by the library, or null.
  void* symbol(const char* name) const;

  vst3::IPluginFactory* factory() const { return factory_; }

  // The factory's later versions, through its queryInterface (the module
  // keeps the references), or null.
  vst3::IPluginFactory2* factory2();
  vst3::IPluginFactory3* factory3();

 private:
  void* handle_ = nullptr;
  bool entered_ = false;
  vst3::IPluginFactory* factory_ = nullptr;
  vst3::IPluginFactory2* factory2_ = nullptr;
  vst3::IPluginFactory3* factory3_ = nullptr;
};

}  // namespace zumbak::testing
