#pragma once
// The gui fixture of the CLAP tests: one instance of the scripted module
// (the adapter over scripted_web_view.h) for a FakeHost, its gui extension,
// and the record of its views, cleared before the instance is made.

#include <gtest/gtest.h>

#include <utility>

#include "clap/abi/ext/gui.h"
#include "scripted_web_view.h"
#include "support/clap/hosted_plugin.h"

namespace zumbak::testing {

inline std::string scripted_module_path() {
  return ZUMBAK_SCRIPTED_CLAP_MODULE_PATH;
}

class ScriptedGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.loaded()) << scripted_module_path();
    const auto record =
        reinterpret_cast<ScriptedViewsFunction>(module.symbol(kScriptedViewsSymbol));
    ASSERT_NE(record, nullptr);
    views = record();
    *views = ScriptedViews{};
    ASSERT_TRUE(plugin.init());
    gui = static_cast<const clap::PluginGui*>(plugin.extension(clap::kExtGui));
    ASSERT_NE(gui, nullptr);
  }

  const clap::Plugin* p() { return plugin.plugin(); }

  // get_size, or 0 x 0 when it is refused.
  std::pair<uint32_t, uint32_t> size() {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!gui->get_size(p(), &width, &height)) return {0, 0};
    return {width, height};
  }

  bool set_parent(unsigned long x11_window) {
    const clap::Window window{clap::kWindowApiX11, {.x11 = x11_window}};
    return gui->set_parent(p(), &window);
  }

  // create, then set_parent.
  bool open(unsigned long x11_window = 1) {
    return gui->create(p(), clap::kWindowApiX11, false) && set_parent(x11_window);
  }

  ClapModule module{scripted_module_path()};
  FakeHost host;
  HostedPlugin plugin{module, host};
  const clap::PluginGui* gui = nullptr;
  ScriptedViews* views = nullptr;
};

}  // namespace zumbak::testing
