#pragma once
// The steps of the editor's end-to-end scenario that both formats share,
// over a test host of either format: open_editor, close_editor, tick,
// parent, saved_state, load_state, editor_size, resize_requests and the
// timer counts. What differs (how gestures reach the host) stays in each
// format's test.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor_e2e/panel_probes.h"
#include "editor_e2e/processes.h"
#include "editor_e2e/pump_until.h"
#include "editor_e2e/x_parent.h"

namespace zumbak::testing {

// The page's web process loaded the page extension and mapped the plug-in's
// state block, read-only, so the panel's state below comes through it.
template <typename Tick>
void page_reads_the_shared_state(const Tick& tick) {
  const std::vector<ProcessInfo> web = named(descendants(), "WebKitWebProces");
  ASSERT_EQ(web.size(), 1u) << names(descendants());
  const std::string extension = mappings_of(web[0].pid, "zumbak-page-extension.so");
  EXPECT_NE(extension.find("r-xp "), std::string::npos) << extension;
  const std::string block = "r--s /memfd:zumbak-panel-state (deleted)\n";
  EXPECT_TRUE(pump_until(tick, [&] {
    return mappings_of(web[0].pid, "zumbak-panel-state") == block;
  })) << mappings_of(web[0].pid, "zumbak-panel-state");
}

// Opens the editor at its default size, waits for the page (which maps
// nothing of GTK or WebKit into the host), then shows that the panel follows a loaded project and
// that a click on step button 1 of the selected row (BD, pattern A) reaches the plug-in's state.
template <typename Host>
void opens_shows_the_state_and_flips_a_step(Host& host) {
  ASSERT_TRUE(host.open_editor());
  EXPECT_EQ(host.timers_registered(), 1);
  EXPECT_EQ(host.editor_size(), std::make_pair(960u, 540u));
  auto tick = [&] { host.tick(); };

  // The page is up once step 16 shows a dark lamp; a project that turns
  // the step on lights it once the panel's polls reach the plug-in.
  XParent& window = *host.parent();
  auto lamp = [&](Point p) { return lamp_of(window.pixel(p.x, p.y)); };
  ASSERT_TRUE(pump_until(tick, [&] { return lamp(kStep16Lamp) == Lamp::Dark; }));
  // The panel runs in its own process: the host loaded nothing of it.
  EXPECT_EQ(mapped_toolkit_libraries(), "");
  page_reads_the_shared_state(tick);
  ASSERT_TRUE(host.load_state(with_bd_row(host.saved_state(), "32768")));
  ASSERT_TRUE(pump_until(tick, [&] { return lamp(kStep16Lamp) == Lamp::Lit; }));

  xdotool(window.window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(pump_until(tick, [&] { return bd_row(host.saved_state()) == "32769"; }))
      << host.saved_state();
  EXPECT_EQ(lamp(kStep1Lamp), Lamp::Lit);
}

// The grip asks the host for a larger window and the panel fills it
// (screenshot saved as `screenshot` in the artefacts); then the editor is
// closed and opened again at that size, showing the same pattern.
template <typename Host>
void grows_with_the_grip_and_reopens(Host& host, const std::string& screenshot) {
  auto tick = [&] { host.tick(); };
  xdotool(host.parent()->window(), "mousemove --window WIN " + at(kResizeGrip) +
                                       " mousedown 1 mousemove_relative -- 160 90 mouseup 1");
  ASSERT_TRUE(pump_until(tick, [&] { return host.editor_size().first > 960; }));
  ASSERT_FALSE(host.resize_requests().empty());
  const auto [width, height] = host.editor_size();
  EXPECT_EQ(height, width * 9 / 16);
  EXPECT_EQ(host.resize_requests().back(), std::make_pair(width, height));
  // The panel fills the larger view: its lamp 16 moves with the scale.
  auto lit = [&](XParent& window) {
    const Point p = scaled_point(kStep16Lamp, width, height);
    return lamp_of(window.pixel(p.x, p.y)) == Lamp::Lit;
  };
  EXPECT_TRUE(pump_until(tick, [&] { return lit(*host.parent()); }));
  EXPECT_TRUE(host.parent()->save_ppm(std::string(ZUMBAK_E2E_ARTEFACTS) + "/" + screenshot));

  host.close_editor();
  EXPECT_EQ(host.timers_unregistered(), 1);
  ASSERT_TRUE(host.open_editor());
  EXPECT_EQ(host.editor_size(), std::make_pair(width, height));
  EXPECT_TRUE(pump_until(tick, [&] { return lit(*host.parent()); }));
  host.close_editor();
}

}  // namespace zumbak::testing
