// The built Zumbak.clap in a host with an editor window, under Xvfb: the
// panel shows the plug-in's state, a click on a step button flips the
// pattern bit, a knob drag reaches the host as a gesture, the grip resizes
// the window, and the editor closes and opens again. Without a display the
// host gets an editor all the same and one failure line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "clap_module.h"
#include "common/stderr_capture.h"
#include "editor_e2e/gui_host.h"
#include "editor_e2e/panel_probes.h"
#include "editor_e2e/panel_scenario.h"
#include "editor_e2e/pump_until.h"
#include "lib/parameter_table.h"

namespace zumbak {
namespace {

using namespace testing;  // the test host, the panel's probes, stderr_of

TEST(ClapEditor, ShowsThePanelAndCarriesEditsToThePluginAndTheHost) {
  ClapModule module;
  ASSERT_TRUE(module.loaded());
  GuiHost host(module);
  ASSERT_TRUE(host.running());
  ASSERT_NE(host.gui(), nullptr);
  EXPECT_EQ(host.timers_registered, 0);
  opens_shows_the_state_and_flips_a_step(host);
  if (::testing::Test::HasFatalFailure()) return;
  auto tick = [&] { host.tick(); };

  // A knob dragged upwards: a gesture with values, in the process() output.
  const clap::Id bd_level = host_number("bd_level");
  xdotool(host.parent()->window(), "mousemove --window WIN " + at(kBassDrumLevel) +
                                       " mousedown 1 mousemove_relative -- 0 -40 mouseup 1");
  auto has = [&](uint16_t type) {
    return std::any_of(host.out_events.begin(), host.out_events.end(),
                       [&](const auto& e) { return e.type == type && e.param_id == bd_level; });
  };
  ASSERT_TRUE(pump_until(tick, [&] { return has(clap::kEventParamGestureEnd); }));
  EXPECT_TRUE(has(clap::kEventParamGestureBegin));
  EXPECT_TRUE(has(clap::kEventParamValue));
  EXPECT_EQ(host.out_events.front().type, clap::kEventParamGestureBegin);

  grows_with_the_grip_and_reopens(host, "clap_editor.ppm");
}

// Run with DISPLAY unset.
TEST(ClapEditorWithoutDisplay, GivesAnEditorAndOneFailureLine) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') GTEST_SKIP() << "a display is set";
  const std::string line =
      "[error zumbak::editor] Zumbak webview failed to embed: no X11 display (DISPLAY is not set)";
  ClapModule module;
  ASSERT_TRUE(module.loaded());
  for (const bool host_log : {false, true}) {
    GuiHostOptions options;
    options.offer_log = host_log;
    GuiHost host(module, options);
    ASSERT_TRUE(host.running());
    const clap::Window window{clap::kWindowApiX11, {.x11 = 1}};
    const std::string errors = stderr_of([&] {
      ASSERT_TRUE(host.gui()->create(host.plugin(), clap::kWindowApiX11, false));
      EXPECT_TRUE(host.gui()->set_parent(host.plugin(), &window));
      EXPECT_EQ(host.editor_size(), std::make_pair(960u, 540u));
      for (int i = 0; i < 20; ++i) host.tick();
      host.gui()->destroy(host.plugin());
    });
    if (host_log) {
      EXPECT_EQ(count(errors, "failed to embed"), 0u) << errors;
      ASSERT_EQ(host.log_lines.size(), 1u);
      EXPECT_EQ(host.log_lines[0],
                "[zumbak::editor] Zumbak webview failed to embed: no X11 display (DISPLAY is not "
                "set)");
    } else {
      EXPECT_EQ(count(errors, line), 1u) << errors;
      EXPECT_EQ(count(errors, "\n"), 1u) << errors;
    }
  }
}

}  // namespace
}  // namespace zumbak
