// The built Zumbak.clap in a host with an editor window, under Xvfb: the
// panel shows the plug-in's state, a click on a step button flips the
// pattern bit, a knob drag reaches the host as a gesture, the grip resizes
// the window, and the editor closes and opens again; the same in a host
// built on GTK 2. Whatever ends the panel program, the host goes on, or the
// program ends with the host. Without a display the host gets an editor all
// the same and one failure line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "editor_e2e/gui_host.h"
#include "editor_e2e/panel_probes.h"
#include "editor_e2e/panel_scenario.h"
#include "editor_e2e/processes.h"
#include "editor_e2e/pump_until.h"
#include "lib/params/parameter_table.h"
#include "support/clap/clap_module.h"
#include "support/stderr_capture.h"

namespace zumbak::testing {
namespace {

TEST(ClapEditor, ShowsThePanelAndCarriesEditsToThePluginAndTheHost) {
  ClapModule module;
  ASSERT_TRUE(module.loaded());
  GuiHost host(module);
  ASSERT_TRUE(host.running());
  ASSERT_NE(host.gui(), nullptr);
  EXPECT_EQ(host.timers_registered(), 0);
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

// A host that gives the editor a window of another shape (a window-manager
// resize it does not negotiate): the whole panel shows inside it, centred,
// its bottom row (the step lamps) included.
TEST(ClapEditor, AWindowOfAnotherShapeShowsTheWholePanel) {
  ClapModule module;
  ASSERT_TRUE(module.loaded());
  GuiHost host(module);
  ASSERT_TRUE(host.running());
  ASSERT_TRUE(host.open_editor());
  auto tick = [&] { host.tick(); };
  XParent& window = *host.parent();
  const auto lamp_at = [&](Point p) { return lamp_of(window.pixel(p.x, p.y)); };
  ASSERT_TRUE(pump_until(tick, [&] { return lamp_at(kStep16Lamp) == Lamp::Dark; }));
  ASSERT_TRUE(host.load_state(with_bd_row(host.saved_state(), "32769")));  // steps 1 and 16
  ASSERT_TRUE(pump_until(tick, [&] { return lamp_at(kStep16Lamp) == Lamp::Lit; }));

  for (const auto& [width, height] : {std::pair{1200u, 500u}, std::pair{700u, 700u}}) {
    window.resize(width, height);
    ASSERT_TRUE(host.gui()->set_size(host.plugin(), width, height));
    const Point first = letterboxed_point(kStep1Lamp, width, height);
    const Point last = letterboxed_point(kStep16Lamp, width, height);
    EXPECT_TRUE(
        pump_until(tick, [&] { return lamp_at(first) == Lamp::Lit && lamp_at(last) == Lamp::Lit; }))
        << width << " x " << height;
    // The spare room is the page's background, not a stretched panel.
    const Point margin = width > height ? Point{10, static_cast<int>(height / 2)}
                                        : Point{static_cast<int>(width / 2), 10};
    EXPECT_LT(window.pixel(margin.x, margin.y) & 0xffffff, 0x202020u) << width << " x " << height;
    EXPECT_TRUE(window.save_ppm(std::string(ZUMBAK_E2E_ARTEFACTS) + "/clap_editor_" +
                                std::to_string(width) + "x" + std::to_string(height) + ".ppm"));
  }
  host.close_editor();
}

// A host that makes its window larger or smaller and tells the plug-in
// nothing (no set_size, no scale: as Qtractor does when Qt scales its own
// windows): the editor's window follows the parent and the panel fills it,
// out to the far corner, while the plug-in's own size stays as it was.
TEST(ClapEditor, FollowsAParentTheHostResizesWithoutAWord) {
  ClapModule module;
  ASSERT_TRUE(module.loaded());
  GuiHost host(module);
  ASSERT_TRUE(host.running());
  ASSERT_TRUE(host.open_editor());
  auto tick = [&] { host.tick(); };
  XParent& window = *host.parent();
  const auto lamp_at = [&](Point p) { return lamp_of(window.pixel(p.x, p.y)); };
  ASSERT_TRUE(pump_until(tick, [&] { return lamp_at(kStep16Lamp) == Lamp::Dark; }));
  ASSERT_TRUE(host.load_state(with_bd_row(host.saved_state(), "32769")));  // steps 1 and 16
  ASSERT_TRUE(pump_until(tick, [&] { return lamp_at(kStep16Lamp) == Lamp::Lit; }));

  for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1100u, 900u}}) {
    window.resize(width, height);
    EXPECT_TRUE(pump_until(tick,
                           [&] {
                             return window.child_size() == std::pair{width, height};
                           }))
        << width << " x " << height << ": the editor's window is " << window.child_size().first
        << " x " << window.child_size().second;
    const Point first = letterboxed_point(kStep1Lamp, width, height);
    const Point last = letterboxed_point(kStep16Lamp, width, height);
    EXPECT_TRUE(
        pump_until(tick, [&] { return lamp_at(first) == Lamp::Lit && lamp_at(last) == Lamp::Lit; }))
        << width << " x " << height;
    EXPECT_EQ(host.editor_size(), std::make_pair(960u, 540u));
    EXPECT_TRUE(window.save_ppm(std::string(ZUMBAK_E2E_ARTEFACTS) + "/clap_editor_parent_" +
                                std::to_string(width) + "x" + std::to_string(height) + ".ppm"));
  }

  // The grip, dragged inwards by 160 x 90 of the parent's pixels, asks for
  // the plug-in's size less as many of its points (a 1280 x 720 parent
  // holds 4/3 pixels a point), not for the parent's pixels less 160.
  window.resize(1280, 720);
  ASSERT_TRUE(pump_until(tick, [&] { return window.child_size() == std::pair{1280u, 720u}; }));
  ASSERT_TRUE(pump_until(
      tick, [&] { return lamp_at(letterboxed_point(kStep16Lamp, 1280, 720)) == Lamp::Lit; }));
  ASSERT_TRUE(host.resize_requests().empty());
  xdotool(window.window(), "mousemove --window WIN " +
                               at(letterboxed_point(kResizeGrip, 1280, 720)) +
                               " mousedown 1 mousemove_relative -- -160 -90 mouseup 1");
  ASSERT_TRUE(pump_until(tick, [&] { return !host.resize_requests().empty(); }));
  const auto [width, height] = host.resize_requests().back();
  EXPECT_NEAR(width, 960 - 160 * 3 / 4, 16) << width << " x " << height;
  EXPECT_TRUE(pump_until(tick, [&] { return host.editor_size() == std::pair{width, height}; }));
  EXPECT_TRUE(pump_until(tick, [&] { return window.child_size() == std::pair{width, height}; }));
  host.close_editor();
}

// The panel program is killed while the editor is open: the host goes on,
// one line says so, and the next opening shows the panel again.
TEST(ClapEditor, SurvivesThePanelProgramsEndAndOpensAgain) {
  adopt_orphans();
  ClapModule module;
  GuiHost host(module);
  ASSERT_TRUE(host.running());
  auto tick = [&] { host.tick(); };
  auto shown = [&] {
    return lamp_of(host.parent()->pixel(kStep16Lamp.x, kStep16Lamp.y)) == Lamp::Dark;
  };
  ASSERT_TRUE(host.open_editor());
  ASSERT_TRUE(pump_until(tick, shown));
  const auto panels = named(descendants(), "zumbak-panel");
  ASSERT_EQ(panels.size(), 1u);
  const std::string errors = stderr_of([&] {
    kill(panels[0].pid, SIGKILL);
    EXPECT_TRUE(pump_until(tick, [] { return named(descendants(), "zumbak-panel").empty(); }));
    // The program's main thread is gone, but on a busy machine its other
    // threads can hold the socket open a while longer: wait for the line.
    EXPECT_TRUE(pump_until(tick, [] { return lseek(2, 0, SEEK_CUR) > 0; }));
    int more = 20;
    pump_until(tick, [&] { return --more == 0; });
  });
  EXPECT_EQ(errors,
            "[error zumbak::editor] Zumbak webview failed to embed: the panel program ended\n");
  host.close_editor();
  ASSERT_TRUE(host.open_editor());
  EXPECT_TRUE(pump_until(tick, shown));
  host.close_editor();
}

// Two instances' editors open at once in one host process: one panel
// program and one web process show both, each draws, a click in each lands
// in its own instance only, and each gui.destroy returns at once.
TEST(ClapEditor, TwoInstancesShowTheirOwnPanelsFromOneProgram) {
  adopt_orphans();
  ClapModule module;
  GuiHost first(module);
  GuiHost second(module);
  ASSERT_TRUE(first.running() && second.running());
  ASSERT_TRUE(first.open_editor());
  ASSERT_TRUE(second.open_editor());
  // Side by side, overlapping where no probe of the first one looks.
  second.parent()->move(320, 490);
  auto tick = [&] {
    first.tick();
    second.tick();
  };
  auto lamp = [](GuiHost& host, Point p) { return lamp_of(host.parent()->pixel(p.x, p.y)); };
  ASSERT_TRUE(pump_until(tick, [&] {
    return lamp(first, kStep16Lamp) == Lamp::Dark && lamp(second, kStep16Lamp) == Lamp::Dark;
  }));
  EXPECT_EQ(named(descendants(), "zumbak-panel").size(), 1u) << names(descendants());
  EXPECT_EQ(named(descendants(), "WebKitWebProces").size(), 1u) << names(descendants());

  const std::string first_row = bd_row(first.saved_state());
  const std::string second_row = bd_row(second.saved_state());
  xdotool(first.parent()->window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(pump_until(tick, [&] { return bd_row(first.saved_state()) != first_row; }));
  EXPECT_EQ(bd_row(second.saved_state()), second_row);
  xdotool(second.parent()->window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(pump_until(tick, [&] { return bd_row(second.saved_state()) != second_row; }));
  EXPECT_NE(bd_row(first.saved_state()), first_row);
  EXPECT_TRUE(pump_until(tick, [&] {
    return lamp(first, kStep1Lamp) == lamp(second, kStep1Lamp) &&
           lamp(first, kStep1Lamp) != Lamp::Dark;
  }));

  for (GuiHost* host : {&first, &second}) {
    host->gui()->hide(host->plugin());
    const auto start = std::chrono::steady_clock::now();
    host->gui()->destroy(host->plugin());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
    host->close_editor();
  }
}

// Line by line from a child's standard output, waiting at most `deadline`.
std::string read_line(int descriptor, std::chrono::seconds deadline) {
  std::string line;
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    pollfd readable{descriptor, POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char c = 0;
    if (read(descriptor, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

// A host built on GTK 2 (as Ardour and Qtractor are) shows the panel, and a
// click lands; it maps nothing of GTK 3 or WebKit; when it is killed, the
// panel program and WebKit's processes end within a second.
TEST(ClapEditor, ShowsThePanelInAGtk2HostAndEndsWithIt) {
  adopt_orphans();
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(ZUMBAK_GTK2_CLAP_HOST), nullptr};
  pid_t host = 0;
  ASSERT_EQ(posix_spawn(&host, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  const std::string said = read_line(out[0], std::chrono::seconds(60));
  close(out[0]);
  ASSERT_EQ(said.rfind("window ", 0), 0u) << said;
  XParent window(std::stoul(said.substr(7)));

  auto lamp = [&](Point p) { return lamp_of(window.pixel(p.x, p.y)); };
  auto wait = [](auto done) { return pump_until([] {}, done); };
  EXPECT_TRUE(wait([&] { return lamp(kStep16Lamp) == Lamp::Dark; }));
  xdotool(window.window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(wait([&] { return lamp(kStep1Lamp) == Lamp::Lit; }));
  std::ifstream maps("/proc/" + std::to_string(host) + "/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), {}};
  EXPECT_NE(mapped.find("libgtk-x11-2.0"), std::string::npos);
  EXPECT_EQ(mapped_toolkit_libraries(host), "");

  ASSERT_EQ(named(descendants(host), "zumbak-panel").size(), 1u);
  kill(host, SIGKILL);
  waitpid(host, nullptr, 0);
  auto left = [] {
    const auto all = descendants();
    auto found = named(all, "zumbak-panel");
    for (const auto& p : named(all, "WebKit")) found.push_back(p);
    return found;
  };
  EXPECT_TRUE(
      pump_until([] { reap_adopted(); }, [&] { return left().empty(); }, std::chrono::seconds(1)))
      << names(left());
}

// Run with DISPLAY unset.
// Without a display the editor is refused at `create`, before the host can
// go on to use a window it would need a display for; the refusal says why
// in one line, through the host's log when it has one.
TEST(ClapEditorWithoutDisplay, CreateIsRefusedWithOneFailureLine) {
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
    uint32_t width = 0;
    uint32_t height = 0;
    const std::string errors = stderr_of([&] {
      EXPECT_FALSE(host.gui()->create(host.plugin(), clap::kWindowApiX11, false));
      EXPECT_FALSE(host.gui()->set_parent(host.plugin(), &window));
      EXPECT_FALSE(host.gui()->get_size(host.plugin(), &width, &height));
      for (int i = 0; i < 20; ++i) host.tick();
      host.gui()->destroy(host.plugin());
    });
    if (host_log) {
      EXPECT_EQ(count(errors, "failed to embed"), 0u) << errors;
      ASSERT_EQ(host.log_lines().size(), 1u);
      EXPECT_EQ(host.log_lines()[0],
                "[zumbak::editor] Zumbak webview failed to embed: no X11 display (DISPLAY is not "
                "set)");
    } else {
      EXPECT_EQ(count(errors, line), 1u) << errors;
      EXPECT_EQ(count(errors, "\n"), 1u) << errors;
    }
  }
}

}  // namespace
}  // namespace zumbak::testing
