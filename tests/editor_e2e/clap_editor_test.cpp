// The built Zumbak.clap in a host with an editor window, under Xvfb: the
// panel shows the plug-in's state, a click on a step button flips the
// pattern bit, a knob drag reaches the host as a gesture, the grip resizes
// the window, and the editor closes and opens again. Without a display the
// host gets an editor all the same and one failure line.
//
// Positions are those of the panel at its default 960 x 540.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "clap_module.h"
#include "editor_e2e/gui_host.h"
#include "editor_e2e/pump_until.h"
#include "lib/parameter_table.h"

namespace zumbak {
namespace {

using testing::ClapModule;
using testing::GuiHost;
using testing::GuiHostOptions;
using testing::pump_until;
using testing::XParent;

struct Point {
  int x;
  int y;
};
constexpr Point kStep1Button{390, 485};
constexpr Point kStep1Lamp{390, 459};
constexpr Point kStep16Lamp{925, 459};
constexpr Point kBassDrumLevel{117, 73};
constexpr Point kResizeGrip{955, 535};

// Pattern A's BD row is the second number of the "pattern" field.
std::string with_bd_row(std::string state, const std::string& row) {
  const std::string key = "\"pattern\":\"[[0,";
  const std::size_t at = state.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  state.replace(start, state.find(',', start) - start, row);
  return state;
}

std::string bd_row(const std::string& state) {
  const std::string key = "\"pattern\":\"[[";
  const std::size_t at = state.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = state.find(',', at) + 1;
  return state.substr(start, state.find(',', start) - start);
}

void xdotool(unsigned long window, const std::string& actions) {
  const std::string w = std::to_string(window);
  std::string command = "xdotool " + actions;
  for (std::size_t at = command.find("WIN"); at != std::string::npos; at = command.find("WIN")) {
    command.replace(at, 3, w);
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A step lamp's centre: bright red when lit, dark red when not.
enum class Lamp { Lit, Dark, Other };
Lamp lamp_of(uint32_t colour) {
  const uint32_t red = colour >> 16;
  const uint32_t green = (colour >> 8) & 0xff;
  if (green > 90) return Lamp::Other;
  if (red > 200) return Lamp::Lit;
  if (red > 60 && red < 130) return Lamp::Dark;
  return Lamp::Other;
}

std::string at(Point p) {
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

TEST(ClapEditor, ShowsThePanelAndCarriesEditsToThePluginAndTheHost) {
  ClapModule module;
  ASSERT_TRUE(module.loaded());
  GuiHost host(module);
  ASSERT_TRUE(host.running());
  ASSERT_NE(host.gui(), nullptr);
  EXPECT_EQ(host.timers_registered, 0);
  ASSERT_TRUE(host.open_editor());
  EXPECT_EQ(host.timers_registered, 1);
  EXPECT_EQ(host.editor_size(), std::make_pair(960u, 540u));
  auto tick = [&] { host.tick(); };

  // The page is up once step 16 shows a dark lamp; a project that turns
  // the step on lights it once the panel's polls reach the plug-in.
  XParent& window = *host.parent();
  auto lamp = [&](Point p) { return lamp_of(window.pixel(p.x, p.y)); };
  ASSERT_TRUE(pump_until(tick, [&] { return lamp(kStep16Lamp) == Lamp::Dark; }));
  ASSERT_TRUE(host.load_state(with_bd_row(host.saved_state(), "32768")));
  ASSERT_TRUE(pump_until(tick, [&] { return lamp(kStep16Lamp) == Lamp::Lit; }));

  // Step button 1 of the selected row (BD) in pattern A.
  xdotool(host.parent()->window(), "mousemove --window WIN " + at(kStep1Button) + " click 1");
  EXPECT_TRUE(pump_until(tick, [&] { return bd_row(host.saved_state()) == "32769"; }))
      << host.saved_state();
  EXPECT_EQ(lamp(kStep1Lamp), Lamp::Lit);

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

  // The grip: the panel asks the host for a larger window.
  xdotool(host.parent()->window(), "mousemove --window WIN " + at(kResizeGrip) +
                                       " mousedown 1 mousemove_relative -- 160 90 mouseup 1");
  ASSERT_TRUE(pump_until(tick, [&] { return host.editor_size().first > 960; }));
  EXPECT_FALSE(host.resize_requests.empty());
  const auto [width, height] = host.editor_size();
  EXPECT_EQ(height, width * 9 / 16);
  // The panel fills the larger view: its lamp 16 moves with the scale.
  auto scaled = [&](Point p) {
    return Point{static_cast<int>(p.x * width / 960), static_cast<int>(p.y * height / 540)};
  };
  EXPECT_TRUE(pump_until(tick, [&] { return lamp(scaled(kStep16Lamp)) == Lamp::Lit; }));
  EXPECT_TRUE(window.save_ppm(std::string(ZUMBAK_E2E_ARTEFACTS) + "/clap_editor.ppm"));

  // Closed and opened again: the new view shows the same pattern.
  host.close_editor();
  EXPECT_EQ(host.timers_unregistered, 1);
  ASSERT_TRUE(host.open_editor());
  EXPECT_EQ(host.editor_size(), std::make_pair(width, height));
  XParent& again = *host.parent();
  EXPECT_TRUE(pump_until(tick, [&] {
    const Point p = scaled(kStep16Lamp);
    return lamp_of(again.pixel(p.x, p.y)) == Lamp::Lit;
  }));
  host.close_editor();
}

// Standard error of this process while `body` runs.
template <typename Body>
std::string stderr_of(Body&& body) {
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(file), 2);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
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
