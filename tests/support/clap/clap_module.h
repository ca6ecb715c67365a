#pragma once
// The built Zumbak.clap (or another module built from its adapter), loaded
// the way a host loads it: dlopen the file, find `clap_entry`, init it with
// the file's path, ask for the plug-in factory. Dropping the module calls
// deinit and unloads it.

#include <string>

#include "clap/abi/entry.h"
#include "clap/abi/plugin_factory.h"

namespace zumbak::testing {

class ClapModule {
 public:
  ClapModule() : ClapModule(path()) {}
  explicit ClapModule(const std::string& file);
  ~ClapModule();
  ClapModule(const ClapModule&) = delete;
  ClapModule& operator=(const ClapModule&) = delete;

  static std::string path();

  bool loaded() const { return entry_ != nullptr; }
  const clap::PluginEntry& entry() const { return *entry_; }
  const clap::PluginFactory* factory() const;
  // The symbol of that name exported by the module, or null.
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  const clap::PluginEntry* entry_ = nullptr;
  bool initialised_ = false;
};

}  // namespace zumbak::testing
