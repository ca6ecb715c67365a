// The built Zumbak.vst3 in a host with an editor window, under Xvfb: the
// view opens into the host's window and the run loop's timer pumps it, the
// panel shows the plug-in's state, a click on a step button flips the
// pattern bit, a knob drag reaches the component handler as edits, the grip
// asks the frame for a larger window, and the editor closes and opens
// again. Without a display the host gets a view all the same and one
// failure line on standard error per opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor_e2e/panel_probes.h"
#include "editor_e2e/panel_scenario.h"
#include "editor_e2e/processes.h"
#include "editor_e2e/pump_until.h"
#include "editor_e2e/vst3_gui_host.h"
#include "lib/params/parameter_table.h"
#include "support/stderr_capture.h"

namespace zumbak::testing {
namespace {

TEST(Vst3Editor, ShowsThePanelAndCarriesEditsToThePluginAndTheHost) {
  Vst3Module module;
  Vst3GuiHost host(module);
  ASSERT_TRUE(host.running());
  opens_shows_the_state_and_flips_a_step(host);
  if (::testing::Test::HasFatalFailure()) return;
  auto tick = [&] { host.tick(); };

  // A knob dragged upwards: beginEdit, performEdit and endEdit, in order.
  const uint32_t bd_level = host_number("bd_level");
  xdotool(host.parent()->window(), "mousemove --window WIN " + at(kBassDrumLevel) +
                                       " mousedown 1 mousemove_relative -- 0 -40 mouseup 1");
  auto has = [&](const char* what) {
    return std::any_of(host.edits().begin(), host.edits().end(),
                       [&](const auto& e) { return e.what == what && e.id == bd_level; });
  };
  ASSERT_TRUE(pump_until(tick, [&] { return has("end"); }));
  EXPECT_TRUE(has("perform"));
  EXPECT_EQ(host.edits().front().what, "begin");

  // The grip: resizeView, answered by the host with onSize.
  grows_with_the_grip_and_reopens(host, "vst3_editor.ppm");
}

// Two instances' editors at once, in one panel program and one web process:
// each draws, a click in each lands in its own instance only; then they are
// closed as Linux hosts close them, the views released without removed(),
// one while the other still runs, and each release returns at once.
TEST(Vst3Editor, TwoEditorsShowTheirOwnInstancesAndCloseAtOnce) {
  Vst3Module module;
  Vst3GuiHost first(module);
  Vst3GuiHost second(module);
  ASSERT_TRUE(first.running() && second.running());
  ASSERT_TRUE(first.open_editor());
  ASSERT_TRUE(second.open_editor());
  // Side by side, overlapping where no probe of the first one looks.
  second.parent()->move(320, 490);
  auto tick = [&] {
    first.tick();
    second.tick();
  };
  auto lamp = [](Vst3GuiHost& host, Point p) { return lamp_of(host.parent()->pixel(p.x, p.y)); };
  auto shown = [&](Vst3GuiHost& host) { return lamp(host, kStep16Lamp) == Lamp::Dark; };
  ASSERT_TRUE(pump_until(tick, [&] { return shown(first) && shown(second); }));
  EXPECT_EQ(named(descendants(), "zumbak-panel").size(), 1u) << names(descendants());
  EXPECT_EQ(named(descendants(), "WebKitWebProces").size(), 1u) << names(descendants());

  const std::string first_row = bd_row(first.saved_state());
  const std::string second_row = bd_row(second.saved_state());
  xdotool(second.parent()->window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(pump_until(tick, [&] { return bd_row(second.saved_state()) != second_row; }));
  EXPECT_EQ(bd_row(first.saved_state()), first_row);
  xdotool(first.parent()->window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(pump_until(tick, [&] { return bd_row(first.saved_state()) != first_row; }));

  EXPECT_LT(first.drop_editor(), std::chrono::milliseconds(5));
  EXPECT_EQ(first.timers_unregistered(), 1);
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_TRUE(shown(second));
  EXPECT_LT(second.drop_editor(), std::chrono::milliseconds(5));
  EXPECT_EQ(second.timers_unregistered(), 1);
}

// Run with DISPLAY unset.
// Without a display `attached` is refused, with one line per opening, so a
// host that goes on regardless has no editor to drive.
TEST(Vst3EditorWithoutDisplay, AttachedIsRefusedWithOneFailureLinePerOpening) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') GTEST_SKIP() << "a display is set";
  const std::string line =
      "[error zumbak::editor] Zumbak webview failed to embed: no X11 display (DISPLAY is not set)";
  Vst3Module module;
  Vst3GuiHost host(module);
  ASSERT_TRUE(host.running());
  void* const parent = reinterpret_cast<void*>(uintptr_t{1});
  for (int opening = 0; opening < 2; ++opening) {
    const std::string errors = stderr_of([&] {
      vst3::IPlugView* view = host.controller()->createView(vst3::kEditorViewType);
      ASSERT_NE(view, nullptr);
      view->setFrame(host.frame());
      EXPECT_EQ(view->attached(parent, vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultFalse);
      vst3::ViewRect size{};
      EXPECT_EQ(view->getSize(&size), vst3::kResultOk);
      EXPECT_EQ(size.right - size.left, 960);
      EXPECT_EQ(size.bottom - size.top, 540);
      for (int i = 0; i < 20; ++i) host.tick();
      EXPECT_EQ(view->removed(), vst3::kResultFalse);  // nothing was attached
      view->release();
    });
    EXPECT_EQ(count(errors, line), 1u) << errors;
    EXPECT_EQ(count(errors, "\n"), 1u) << errors;
  }
  EXPECT_EQ(host.timers_registered(), 0);  // nothing to pump
}

}  // namespace
}  // namespace zumbak::testing
