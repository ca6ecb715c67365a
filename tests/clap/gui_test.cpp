// The gui and timer-support extensions as a host sees them without a
// display: which windows the editor embeds into, its size and resize rules,
// the host timer it holds while it exists, and the failure path when the
// host has nothing to drive the web view with. The view itself is tested
// under Xvfb in tests/editor_e2e.

#include "clap/abi/ext/gui.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "clap/abi/ext/timer_support.h"
#include "hosted_plugin.h"

namespace zumbak::testing {
namespace {

class ClapGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.init());
    gui = static_cast<const clap::PluginGui*>(plugin.extension(clap::kExtGui));
    ASSERT_NE(gui, nullptr);
  }
  const clap::Plugin* p() { return plugin.plugin(); }

  std::pair<uint32_t, uint32_t> size() {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!gui->get_size(p(), &width, &height)) return {0, 0};
    return {width, height};
  }

  ClapModule module;
  FakeHost host;
  HostedPlugin plugin{module, host};
  const clap::PluginGui* gui = nullptr;
};

TEST_F(ClapGui, EmbedsIntoX11WindowsOnly) {
  EXPECT_NE(plugin.extension(clap::kExtTimerSupport), nullptr);
  struct Case {
    const char* api;
    bool floating;
    bool supported;
  };
  const Case cases[] = {
      {clap::kWindowApiX11, false, true},      {clap::kWindowApiX11, true, false},
      {clap::kWindowApiWayland, false, false}, {clap::kWindowApiWin32, false, false},
      {clap::kWindowApiCocoa, false, false},   {nullptr, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gui->is_api_supported(p(), c.api, c.floating), c.supported)
        << (c.api ? c.api : "null") << " floating " << c.floating;
    EXPECT_EQ(gui->create(p(), c.api, c.floating), c.supported);
    gui->destroy(p());
  }
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(p(), &api, &floating));
  EXPECT_STREQ(api, clap::kWindowApiX11);
  EXPECT_FALSE(floating);

  const clap::Window cocoa{clap::kWindowApiCocoa, {.ptr = nullptr}};
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_FALSE(gui->set_parent(p(), &cocoa));
  EXPECT_FALSE(gui->set_parent(p(), nullptr));
}

TEST_F(ClapGui, HoldsATimerFromCreateToDestroyAndOnlyOneEditor) {
  EXPECT_FALSE(gui->get_size(p(), nullptr, nullptr));
  EXPECT_EQ(size(), std::make_pair(0u, 0u));  // no editor yet

  host.role = ThreadRole::Audio;
  EXPECT_FALSE(gui->create(p(), clap::kWindowApiX11, false));
  host.role = ThreadRole::Main;
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_FALSE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_EQ(host.timers_registered, 1);
  EXPECT_EQ(size(), std::make_pair(960u, 540u));
  EXPECT_TRUE(gui->set_scale(p(), 2.0));
  EXPECT_EQ(size(), std::make_pair(960u, 540u));
  EXPECT_TRUE(gui->can_resize(p()));
  clap::GuiResizeHints hints{};
  ASSERT_TRUE(gui->get_resize_hints(p(), &hints));
  EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically);
  EXPECT_TRUE(hints.preserve_aspect_ratio);
  EXPECT_EQ(hints.aspect_ratio_width * 9, hints.aspect_ratio_height * 16);

  gui->destroy(p());
  EXPECT_EQ(host.timers_unregistered, 1);
  EXPECT_FALSE(gui->can_resize(p()));

  // A second editor registers a timer of its own.
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_EQ(host.timers_registered, 2);
}

TEST(ClapGuiInstance, DestroyedWithTheEditorOpenLetsGoOfTheTimer) {
  ClapModule module;
  FakeHost host;
  {
    HostedPlugin plugin(module, host);
    ASSERT_TRUE(plugin.init());
    const auto* gui = static_cast<const clap::PluginGui*>(plugin.extension(clap::kExtGui));
    ASSERT_TRUE(gui->create(plugin.plugin(), clap::kWindowApiX11, false));
  }
  EXPECT_EQ(host.timers_registered, 1);
  EXPECT_EQ(host.timers_unregistered, 1);
}

TEST_F(ClapGui, AdjustsSizesTo16By9Within640To1920) {
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  struct Case {
    uint32_t width, height, adjusted_width, adjusted_height;
  };
  const Case cases[] = {
      {960, 540, 960, 540},
      {1000, 1000, 1000, 562},
      {1280, 540, 961, 540},
      {2000, 2000, 1920, 1080},
      {100, 100, 640, 360},
      {0, 0, 640, 360},
      {UINT32_MAX, UINT32_MAX, 1920, 1080},
  };
  for (const Case& c : cases) {
    uint32_t width = c.width;
    uint32_t height = c.height;
    ASSERT_TRUE(gui->adjust_size(p(), &width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.adjusted_width, c.adjusted_height))
        << c.width << " x " << c.height;
    // An adjusted size needs no more adjusting.
    uint32_t again_width = width;
    uint32_t again_height = height;
    gui->adjust_size(p(), &again_width, &again_height);
    EXPECT_EQ(std::make_pair(again_width, again_height), std::make_pair(width, height));
  }

  // The host's size becomes the editor width, kept with the project.
  ASSERT_TRUE(gui->set_size(p(), 1280, 720));
  EXPECT_EQ(size(), std::make_pair(1280u, 720u));
  const std::vector<unsigned char> saved = plugin.save();
  EXPECT_NE(std::string(saved.begin(), saved.end()).find(R"("editor-width":"1280")"),
            std::string::npos);
}

TEST(ClapGuiWithoutTimer, GivesAnEmptyEditorAndOneFailureLine) {
  ClapModule module;
  FakeHost host;
  host.offer_timer_support = false;
  HostedPlugin plugin(module, host);
  ASSERT_TRUE(plugin.init());
  const auto* gui = static_cast<const clap::PluginGui*>(plugin.extension(clap::kExtGui));
  ASSERT_TRUE(gui->create(plugin.plugin(), clap::kWindowApiX11, false));
  const clap::Window window{clap::kWindowApiX11, {.x11 = 1}};
  EXPECT_TRUE(gui->set_parent(plugin.plugin(), &window));
  EXPECT_TRUE(gui->show(plugin.plugin()));
  ASSERT_EQ(host.log_lines.size(), 1u);
  EXPECT_EQ(host.log_lines[0],
            "[zumbak::editor] Zumbak webview failed to embed: the host offers no timer to drive "
            "the web view");
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_TRUE(gui->get_size(plugin.plugin(), &width, &height));
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(960u, 540u));
  EXPECT_TRUE(gui->hide(plugin.plugin()));
  gui->destroy(plugin.plugin());
  EXPECT_EQ(host.log_lines.size(), 1u);
}

}  // namespace
}  // namespace zumbak::testing
