#pragma once
// The built Zumbak.clap, loaded the way a host loads it: dlopen the file,
// find `clap_entry`, init it with the file's path, ask for the plug-in
// factory. Dropping the module calls deinit and unloads it.

#include <string>

#include "clap/abi/entry.h"
#include "clap/abi/plugin_factory.h"

namespace zumbak::testing {

class ClapModule {
 public:
  ClapModule();
  ~ClapModule();
  ClapModule(const ClapModule&) = delete;
  ClapModule& operator=(const ClapModule&) = delete;

  static std::string path();

  bool loaded() const { return entry_ != nullptr; }
  const clap::PluginEntry& entry() const { return *entry_; }
  const clap::PluginFactory* factory() const;

 private:
  void* handle_ = nullptr;
  const clap::PluginEntry* entry_ = nullptr;
  bool initialised_ = false;
};

}  // namespace zumbak::testing
