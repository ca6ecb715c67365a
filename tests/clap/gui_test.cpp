// The gui and timer-support extensions as a host sees them, over the
// scripted view: which windows the editor embeds into, its size and resize
// rules in the host's pixels at the host's scale, the width a restored state
// gives it, the host timer it holds while it exists, and the failure paths:
// no timer to drive the view, and no view to be had at all (no display),
// also with the built Zumbak.clap. The real view is tested under Xvfb in
// tests/editor_e2e.

#include "clap/abi/ext/gui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "clap/abi/ext/timer_support.h"
#include "editor/editor_size.h"
#include "scripted_plugin.h"
#include "support/clap/memory_streams.h"
#include "support/size_negotiation_cases.h"
#include "support/stderr_capture.h"

namespace zumbak::testing {
namespace {

using Size = std::pair<uint32_t, uint32_t>;

// The start of each failure line, with the reason after it. Tests that set up the reason
// themselves compare the whole line; the one with the built module compares only this start.
constexpr char kFailureLine[] = "[zumbak::editor] Zumbak webview failed to embed: ";

class ClapGui : public ScriptedGui {};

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
    // Create has to agree with is_api_supported on each row, so a host that skips the question
    // gets the same answer.
    EXPECT_EQ(gui->create(p(), c.api, c.floating), c.supported);
    // Needed after an accepted create, since a second editor would be refused on the next row;
    // after a refused one it must do no harm.
    gui->destroy(p());
  }
  // Both outputs start as the opposite of the expected answer, so a call that returns true without
  // writing them fails.
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(p(), &api, &floating));
  EXPECT_STREQ(api, clap::kWindowApiX11);
  EXPECT_FALSE(floating);

  // The editor was created for X11, yet the window handed over names its own kind, so set_parent
  // has to check it again.
  const clap::Window cocoa{clap::kWindowApiCocoa, {.ptr = nullptr}};
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_FALSE(gui->set_parent(p(), &cocoa));
  EXPECT_FALSE(gui->set_parent(p(), nullptr));
  EXPECT_EQ(views->made, 0);
}

TEST_F(ClapGui, HoldsATimerFromCreateToDestroyAndOnlyOneEditor) {
  EXPECT_FALSE(gui->get_size(p(), nullptr, nullptr));
  EXPECT_EQ(size(), Size(0, 0));  // no editor yet

  // The fake host's thread check answers with this role. The successful create afterwards shows
  // that the refusal left nothing behind.
  host.role = ThreadRole::Audio;
  EXPECT_FALSE(gui->create(p(), clap::kWindowApiX11, false));
  host.role = ThreadRole::Main;
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_FALSE(gui->create(p(), clap::kWindowApiX11, false));
  // Still 1 after three calls to create: neither the one on the wrong thread nor the one with an
  // editor already open registered a timer.
  EXPECT_EQ(host.timers_registered, 1);
  EXPECT_EQ(size(), Size(960, 540));
  EXPECT_TRUE(gui->can_resize(p()));
  clap::GuiResizeHints hints{};
  ASSERT_TRUE(gui->get_resize_hints(p(), &hints));
  EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically);
  EXPECT_TRUE(hints.preserve_aspect_ratio);
  // Multiplied crosswise, so any pair in the ratio 16:9 passes and no integer division can hide a
  // difference.
  EXPECT_EQ(hints.aspect_ratio_width * 9, hints.aspect_ratio_height * 16);

  gui->destroy(p());
  EXPECT_EQ(host.timers_unregistered, 1);
  EXPECT_FALSE(gui->can_resize(p()));

  // A second editor registers a timer of its own.
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_EQ(host.timers_registered, 2);
}

// Each proposal through adjust_size, again through adjust_size (nothing
// more to adjust), then through set_size, which takes it as adjust_size
// said: get_size answers the adjusted size, the view fills the window given.
TEST_F(ClapGui, NegotiatesSizesAsAdjustSizeSaysAndSetSizeThenTakes) {
  ASSERT_TRUE(open());
  const auto with_width = [&](uint32_t width) {
    return plugin.load(framed(R"({"version":"0.1.0","params":{},"fields":{"editor-width":")" +
                              std::to_string(width) + R"("}})"));
  };
  for (const SizeNegotiationCase& c : kSizeNegotiationCases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                             std::to_string(c.scale);
    ASSERT_TRUE(gui->set_scale(p(), c.scale));
    ASSERT_TRUE(with_width(c.current));
    uint32_t width = c.width;
    uint32_t height = c.height;
    ASSERT_TRUE(gui->adjust_size(p(), &width, &height));
    EXPECT_EQ(Size(width, height), Size(c.adjusted_width, c.adjusted_height)) << what;
    uint32_t again_width = width;
    uint32_t again_height = height;
    gui->adjust_size(p(), &again_width, &again_height);
    EXPECT_EQ(Size(again_width, again_height), Size(width, height)) << what;

    ASSERT_TRUE(gui->set_size(p(), c.width, c.height));
    EXPECT_EQ(size(), Size(c.adjusted_width, c.adjusted_height)) << what;
    ASSERT_TRUE(with_width(c.current));
    ASSERT_TRUE(gui->set_size(p(), width, height));
    EXPECT_EQ(size(), Size(c.adjusted_width, c.adjusted_height)) << what;
    ASSERT_FALSE(views->resizes.empty());
    const ViewBounds filled = to_points({width, height}, c.scale);
    EXPECT_EQ(Size(views->resizes.back().width, views->resizes.back().height),
              Size(filled.width, filled.height))
        << what;
  }
}

// A window of another shape: the view fills it (the page fits the panel
// inside it), and the editor keeps the width negotiated.
TEST_F(ClapGui, AWindowOfAnotherShapeIsFilledByTheView) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(gui->set_size(p(), 1200, 500));
  EXPECT_EQ(Size(views->resizes.back().width, views->resizes.back().height), Size(1200, 500));
  EXPECT_EQ(size(), Size(1200, 675));
}

TEST_F(ClapGui, ASizeTheHostSetsBecomesTheEditorWidthKeptWithTheProject) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(gui->set_size(p(), 1280, 720));
  EXPECT_EQ(size(), Size(1280, 720));
  // Stops the test before back() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(views->resizes.empty());
  EXPECT_EQ(views->resizes.back().width, 1280u);
  std::vector<unsigned char> saved = plugin.save();
  EXPECT_NE(std::string(saved.begin(), saved.end()).find(R"("editor-width":"1280")"),
            std::string::npos);

  // At scale 2 the host's pixels are twice the points.
  ASSERT_TRUE(gui->set_scale(p(), 2.0));
  // The scale changes the pixels but not the stored width: 1280 points stay 1280 and the host sees
  // 2560 x 1440.
  EXPECT_EQ(size(), Size(2560, 1440));
  ASSERT_TRUE(gui->set_size(p(), 1600, 900));
  EXPECT_EQ(size(), Size(1600, 900));
  // The view is told points, so 1600 x 900 pixels at scale 2 arrive as 800 x 450.
  EXPECT_EQ(views->resizes.back().width, 800u);
  EXPECT_EQ(views->resizes.back().height, 450u);
  saved = plugin.save();
  EXPECT_NE(std::string(saved.begin(), saved.end()).find(R"("editor-width":"800")"),
            std::string::npos);
}

TEST_F(ClapGui, TheHostsScaleSizesTheEditorInPixelsAndReachesTheView) {
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  // NaN compares false with everything, so a check such as scale <= 0 alone would let it through;
  // infinity passes that check too.
  for (const double refused : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(gui->set_scale(p(), refused)) << refused;
  }
  EXPECT_EQ(size(), Size(960, 540));

  // The stored width is in points and is limited before scaling: 1921 becomes 1920, which is 3840
  // pixels at scale 2. For 1000 at 0.75 the height is 562 points, 421.5 pixels, rounded to 422.
  const struct {
    double scale;
    uint32_t stored_width;
    Size pixels;
  } cases[] = {
      {2, 960, {1920, 1080}},  {1, 960, {960, 540}},    {1.5, 960, {1440, 810}},
      {1.25, 641, {801, 450}}, {2, 1921, {3840, 2160}}, {0.75, 1000, {750, 422}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(gui->set_scale(p(), c.scale));
    // The state is loaded while the editor exists, so its size has to follow the restored width
    // without a new create.
    ASSERT_TRUE(plugin.load(framed(R"({"version":"0.1.0","params":{},"fields":{"editor-width":")" +
                                   std::to_string(c.stored_width) + R"("}})")));
    EXPECT_EQ(size(), c.pixels) << c.scale << " " << c.stored_width;
  }

  // The view opens with the scale the host set last, and hears of changes.
  ASSERT_TRUE(gui->set_scale(p(), 2.0));
  ASSERT_TRUE(set_parent(7));
  EXPECT_EQ(views->parent.scale, 2.0);
  // The last row stored 1000. The view gets that width unscaled, although the host sees 2000
  // pixels at scale 2.
  EXPECT_EQ(views->bounds.width, 1000u);  // points
  ASSERT_TRUE(gui->set_scale(p(), 1.5));
  // Only the change made after opening is listed; the 2.0 reached the view with its parent window.
  EXPECT_EQ(views->scales, std::vector<double>{1.5});
}

TEST_F(ClapGui, WithoutAScaleTheViewIsToldNone) {
  ASSERT_TRUE(open());
  // Zero means that the host gave no scale, which the view can tell apart from an explicit 1.0.
  // Pixels and points are then the same.
  EXPECT_EQ(views->parent.scale, 0.0);
  EXPECT_EQ(size(), Size(960, 540));
}

// A restored width may be anything; the editor reports and opens within
// 640..1920 points, and the stored value goes on round-tripping as it was.
TEST_F(ClapGui, ARestoredWidthIsHeldWithinThePanelsWidths) {
  const struct {
    const char* stored;
    Size size;
  } cases[] = {
      {"0", {640, 360}},      {"100", {640, 360}},      {"639", {640, 360}},
      {"1921", {1920, 1080}}, {"100000", {1920, 1080}}, {"4294967295", {1920, 1080}},
  };
  for (const auto& c : cases) {
    // The same text is loaded and later searched for in the saved state, so the stored digits must
    // come back unchanged.
    const std::string field = std::string(R"("editor-width":")") + c.stored + '"';
    ASSERT_TRUE(plugin.load(framed(R"({"version":"0.1.0","params":{},"fields":{)" + field + "}}")))
        << c.stored;
    ASSERT_TRUE(open()) << c.stored;
    EXPECT_EQ(size(), c.size) << c.stored;
    EXPECT_EQ(Size(views->bounds.width, views->bounds.height), c.size) << c.stored;
    // A host that sets the size it was told changes nothing.
    ASSERT_TRUE(gui->set_size(p(), c.size.first, c.size.second));
    gui->destroy(p());
    const std::vector<unsigned char> saved = plugin.save();
    // With "0" stored, the host has just set 640 x 360. Had that limited width been written back,
    // the state would now say "640" and the search would fail.
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(field), std::string::npos) << c.stored;
  }
}

TEST_F(ClapGui, WithoutATimerTheHostGetsAnEmptyEditorAndOneFailureLine) {
  // A second host and instance from the same module. They share the scripted views with the
  // fixture, so `views` also counts what this instance does.
  FakeHost bare;
  bare.offer_timer_support = false;
  HostedPlugin other(module, bare);
  ASSERT_TRUE(other.init());
  const auto* bare_gui = static_cast<const clap::PluginGui*>(other.extension(clap::kExtGui));
  const clap::Window window{clap::kWindowApiX11, {.x11 = 1}};
  ASSERT_TRUE(bare_gui->create(other.plugin(), clap::kWindowApiX11, false));
  // Succeeds although there is no view to embed: the host keeps a working, empty window and can
  // carry on with its usual calls.
  EXPECT_TRUE(bare_gui->set_parent(other.plugin(), &window));
  EXPECT_TRUE(bare_gui->show(other.plugin()));
  // Create, set_parent and show have all run by now, and each could have reported the missing
  // timer; only one line may appear.
  ASSERT_EQ(bare.log_lines.size(), 1u);
  EXPECT_EQ(bare.log_lines[0],
            std::string(kFailureLine) + "the host offers no timer to drive the web view");
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_TRUE(bare_gui->get_size(other.plugin(), &width, &height));
  EXPECT_EQ(Size(width, height), Size(960, 540));
  EXPECT_TRUE(bare_gui->hide(other.plugin()));
  bare_gui->destroy(other.plugin());
  EXPECT_EQ(bare.log_lines.size(), 1u);
  EXPECT_EQ(views->made, 0);
}

TEST_F(ClapGui, WhereNoViewCanOpenCreateIsRefusedWithOneFailureLine) {
  // The reason the scripted view gives for not opening. It must reach the host's log word for word
  // after the prefix.
  views->obstacle = "no X11 display (DISPLAY is not set)";
  EXPECT_FALSE(gui->create(p(), clap::kWindowApiX11, false));
  ASSERT_EQ(host.log_lines.size(), 1u);
  EXPECT_EQ(host.log_lines[0], std::string(kFailureLine) + "no X11 display (DISPLAY is not set)");
  // Nothing was made that a host which ignores the refusal could use.
  EXPECT_EQ(host.timers_registered, 0);
  EXPECT_EQ(size(), Size(0, 0));
  const clap::Window window{clap::kWindowApiX11, {.x11 = 1}};
  EXPECT_FALSE(gui->set_parent(p(), &window));
  EXPECT_FALSE(gui->show(p()));
  // Destroy without an editor must do nothing, and in particular must not log a second line.
  gui->destroy(p());
  EXPECT_EQ(views->made, 0);
  EXPECT_EQ(host.log_lines.size(), 1u);

  // Once a view can be had, the next create works.
  views->obstacle.clear();
  EXPECT_TRUE(open());
  EXPECT_EQ(views->made, 1);
}

TEST(ClapGuiInstance, DestroyedWithTheEditorOpenLetsGoOfTimerDescriptorAndView) {
  // Built by hand and not from the fixture, because the instance has to be destroyed before the
  // checks. Module and host are declared outside the inner scope so that they outlive it.
  ClapModule module(scripted_module_path());
  FakeHost host;
  // Points into the loaded module, so it is valid only while `module` lives. The record is reset
  // because the checks below rely on counts from zero.
  ScriptedViews* views =
      reinterpret_cast<ScriptedViewsFunction>(module.symbol(kScriptedViewsSymbol))();
  *views = ScriptedViews{};
  {
    HostedPlugin plugin(module, host);
    ASSERT_TRUE(plugin.init());
    const auto* gui = static_cast<const clap::PluginGui*>(plugin.extension(clap::kExtGui));
    const clap::Window window{clap::kWindowApiX11, {.x11 = 1}};
    ASSERT_TRUE(gui->create(plugin.plugin(), clap::kWindowApiX11, false));
    ASSERT_TRUE(gui->set_parent(plugin.plugin(), &window));
    // Proves that a descriptor was being watched, without which the empty list after the scope
    // would show nothing.
    EXPECT_EQ(host.watched_fds.size(), 1u);
  }
  // The instance is gone and gui->destroy was never called, so the release seen here came from
  // destroying the plug-in itself.
  EXPECT_EQ(host.timers_registered, 1);
  EXPECT_EQ(host.timers_unregistered, 1);
  EXPECT_TRUE(host.watched_fds.empty());
  EXPECT_EQ(views->released, 1);
}

// The built module, as CI runs it: no display, so no editor.
TEST(ClapGuiWithoutDisplay, CreateIsRefusedWithOneFailureLine) {
  // Has to come before create. It changes the environment of the whole test process, so later
  // tests in it have no display either.
  unsetenv("DISPLAY");
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin(module, host);
  ASSERT_TRUE(plugin.init());
  const auto* gui = static_cast<const clap::PluginGui*>(plugin.extension(clap::kExtGui));
  ASSERT_NE(gui, nullptr);
  // Support is a question about the kind of window, not about the display, so the answer stays
  // true although create fails.
  EXPECT_TRUE(gui->is_api_supported(plugin.plugin(), clap::kWindowApiX11, false));
  EXPECT_FALSE(gui->create(plugin.plugin(), clap::kWindowApiX11, false));
  ASSERT_EQ(host.log_lines.size(), 1u);
  // rfind with position 0 matches only at the start of the line. The reason after the prefix comes
  // from the real view and is left open.
  EXPECT_EQ(host.log_lines[0].rfind(kFailureLine, 0), 0u) << host.log_lines[0];
  EXPECT_EQ(host.timers_registered, 0);
  uint32_t width = 0;
  uint32_t height = 0;
  EXPECT_FALSE(gui->get_size(plugin.plugin(), &width, &height));
}

}  // namespace
}  // namespace zumbak::testing
