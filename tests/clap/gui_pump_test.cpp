// The editor's pump as a CLAP host drives it, over the scripted view: the
// view's descriptor watched through posix-fd-support from the opening to
// the closing, a ready descriptor pumping the view at once (the page's texts
// reach the plug-in and the host, in the host's pixels), the host timer
// pumping it as well, and show and hide reaching the view.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "clap/abi/ext/params.h"
#include "clap/abi/ext/posix_fd_support.h"
#include "clap/abi/ext/timer_support.h"
#include "clap/abi/preset_discovery.h"
#include "presets/factory_presets.h"
#include "scripted_plugin.h"
#include "support/clap/memory_streams.h"
#include "support/stereo_block.h"

namespace zumbak::testing {
namespace {

using Watched = std::map<int, clap::PosixFdFlags>;

class ClapGuiPump : public ScriptedGui {
 protected:
  void SetUp() override {
    ScriptedGui::SetUp();
    fds =
        static_cast<const clap::PluginPosixFdSupport*>(plugin.extension(clap::kExtPosixFdSupport));
    ASSERT_NE(fds, nullptr);
  }

  // The page posts `text`; it waits in the descriptor until the next pump.
  void post_from_page(const std::string& text) {
    const std::string line = text + "\n";
    ASSERT_EQ(write(views->page_end, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  const clap::PluginPosixFdSupport* fds = nullptr;
};

TEST_F(ClapGuiPump, TheViewsDescriptorIsWatchedWhileTheViewIsOpen) {
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  EXPECT_TRUE(host.watched_fds.empty());  // no view yet
  ASSERT_TRUE(set_parent(1));
  ASSERT_GE(views->pump_fd, 0);
  EXPECT_EQ(host.watched_fds, (Watched{{views->pump_fd, clap::kPosixFdRead}}));
  // The descriptor carries the page's texts; the timer only the state.
  EXPECT_EQ(host.timer_periods, std::vector<uint32_t>{33});

  // A new parent window: a new view, whose descriptor replaces the old one.
  ASSERT_TRUE(set_parent(2));
  EXPECT_EQ(views->made, 2);
  EXPECT_EQ(views->released, 1);
  EXPECT_EQ(host.fds_registered, 2);
  EXPECT_EQ(host.fds_unregistered, 1);
  EXPECT_EQ(host.watched_fds, (Watched{{views->pump_fd, clap::kPosixFdRead}}));

  gui->destroy(p());
  EXPECT_EQ(views->released, 2);
  EXPECT_EQ(host.fds_unregistered, 2);
  EXPECT_TRUE(host.watched_fds.empty());
}

TEST_F(ClapGuiPump, AReadyDescriptorPumpsTheViewAtOnce) {
  ASSERT_TRUE(gui->create(p(), clap::kWindowApiX11, false));
  ASSERT_TRUE(gui->set_scale(p(), 2.0));
  ASSERT_TRUE(set_parent(1));
  post_from_page("size 800");

  // Another descriptor, or a call off the main thread, pumps nothing.
  fds->on_fd(p(), views->pump_fd + 100, clap::kPosixFdRead);
  host.role = ThreadRole::Audio;
  fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);
  host.role = ThreadRole::Main;
  EXPECT_EQ(views->pumps, 0);
  EXPECT_TRUE(host.resize_requests.empty());

  fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);
  EXPECT_EQ(views->pumps, 1);
  // The panel's 800 points are 1600 x 900 of the host's pixels.
  EXPECT_EQ(host.resize_requests, (std::vector<std::pair<uint32_t, uint32_t>>{{1600, 900}}));
  ASSERT_EQ(views->resizes.size(), 1u);
  EXPECT_EQ(views->resizes[0].width, 800u);
  EXPECT_EQ(views->resizes[0].height, 450u);
  EXPECT_EQ(size(), std::make_pair(1600u, 900u));
}

TEST_F(ClapGuiPump, TheTimerPumpsWhereTheHostWatchesNoDescriptors) {
  FakeHost bare;
  bare.offer_posix_fd_support = false;
  HostedPlugin other(module, bare);
  ASSERT_TRUE(other.init());
  const auto* timers =
      static_cast<const clap::PluginTimerSupport*>(other.extension(clap::kExtTimerSupport));
  const clap::Window window{clap::kWindowApiX11, {.x11 = 1}};
  ASSERT_TRUE(gui->create(other.plugin(), clap::kWindowApiX11, false));
  ASSERT_TRUE(gui->set_parent(other.plugin(), &window));
  EXPECT_EQ(bare.fds_registered, 0);
  // The timer alone carries the page's texts: at the faster period.
  EXPECT_EQ(bare.timer_periods, std::vector<uint32_t>{16});

  post_from_page("size 1280");
  timers->on_timer(other.plugin(), 99);  // not the editor's timer
  EXPECT_EQ(views->pumps, 0);
  timers->on_timer(other.plugin(), FakeHost::kTimerId);
  EXPECT_EQ(views->pumps, 1);
  EXPECT_EQ(bare.resize_requests, (std::vector<std::pair<uint32_t, uint32_t>>{{1280, 720}}));

  // With descriptors the timer goes on pumping too.
  ASSERT_TRUE(open());
  timers->on_timer(p(), FakeHost::kTimerId);
  EXPECT_EQ(views->pumps, 2);
}

TEST_F(ClapGuiPump, StepsAndNewWidthsFromThePanelMarkTheProjectChanged) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(gui->set_size(p(), 1200, 675));  // the host's own resize is its own business
  const auto pump = [&](const std::string& text) {
    post_from_page(text);
    fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);
  };
  for (const char* text : {"begin master", "set master 0.5", "end master", "step 2 0 0"}) {
    pump(text);
  }
  EXPECT_EQ(host.dirty_marks, 0);
  pump("step 0 1 4");
  EXPECT_EQ(host.dirty_marks, 1);
  pump("size 800");
  EXPECT_EQ(host.dirty_marks, 2);
  host.accept_resize = false;
  pump("size 1000");  // refused: nothing changed
  EXPECT_EQ(host.dirty_marks, 2);
  EXPECT_EQ(host.dirty_marks_off_main, 0);

  // A host without the state extension: the same edits, nothing asked of it.
  FakeHost bare;
  bare.offer_state = false;
  HostedPlugin other(module, bare);
  ASSERT_TRUE(other.init());
  const clap::Window window{clap::kWindowApiX11, {.x11 = 2}};
  ASSERT_TRUE(gui->create(other.plugin(), clap::kWindowApiX11, false));
  ASSERT_TRUE(gui->set_parent(other.plugin(), &window));
  const std::vector<unsigned char> before = other.save();
  post_from_page("step 0 1 4");
  fds->on_fd(other.plugin(), views->pump_fd, clap::kPosixFdRead);
  EXPECT_NE(other.save(), before);
  EXPECT_EQ(bare.dirty_marks, 0);
  gui->destroy(other.plugin());
}

TEST_F(ClapGuiPump, AHostThatNeverFlushesStillSeesEveryGestureItWasToldOfClosed) {
  // Far more clicks than the plug-in can hold while the host neither
  // flushes nor processes; then the host's first block takes what is left.
  ASSERT_TRUE(open());
  for (int batch = 0; batch < 10; ++batch) {
    std::string clicks;
    for (int i = 0; i < 60; ++i)
      clicks += "begin run\nset run 1\nend run\nbegin master\nend master\n";
    ASSERT_EQ(write(views->page_end, clicks.data(), clicks.size()),
              static_cast<ssize_t>(clicks.size()));
    fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);
  }
  ASSERT_TRUE(plugin.activate(48000.0) && plugin.start_processing());
  struct Counts {
    std::map<clap::Id, int> open;
    int begins = 0;
    int ends_without_begin = 0;
    clap::OutputEvents list{};
  } counts;
  counts.list.ctx = &counts;
  counts.list.try_push = [](const clap::OutputEvents* l, const clap::EventHeader* e) {
    auto* c = static_cast<Counts*>(l->ctx);
    const clap::Id id = reinterpret_cast<const clap::EventParamGesture*>(e)->param_id;
    if (e->type == clap::kEventParamGestureBegin) {
      ++c->begins;
      ++c->open[id];
    } else if (e->type == clap::kEventParamGestureEnd && --c->open[id] < 0) {
      ++c->ends_without_begin;
      c->open[id] = 0;
    }
    return true;
  };
  StereoBlock out(64);
  plugin.process(out, nullptr, nullptr, &counts.list);
  EXPECT_GT(counts.begins, 100);
  EXPECT_EQ(counts.ends_without_begin, 0);
  for (const auto& [id, n] : counts.open) EXPECT_EQ(n, 0) << "gestures left open on " << id;
}

TEST_F(ClapGuiPump, ShowAndHideReachTheView) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(gui->hide(p()));
  EXPECT_TRUE(gui->show(p()));
  EXPECT_EQ(views->visibility, (std::vector<bool>{false, true}));
}

TEST_F(ClapGuiPump, APresetChosenInThePanelLoadsAsTheHostsPresetLoadDoes) {
  ASSERT_TRUE(open());
  const FactoryPreset& preset = factory_presets()[5];
  post_from_page("preset 5");
  fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);

  // The preset's state and its name, saved as any other load saves them.
  std::string expected(preset.document);
  expected.insert(expected.size() - 2, R"(,"preset":")" + std::string(preset.name) + '"');
  EXPECT_EQ(plugin.save(), framed(expected));
  // The host told: the project changed, the preset that is loaded (where
  // its discovery declared it). The values rescan is the preset load's own,
  // tested with it.
  EXPECT_EQ(host.dirty_marks, 1);
  EXPECT_EQ(host.dirty_marks_off_main, 0);
  ASSERT_EQ(host.presets_loaded.size(), 1u);
  EXPECT_EQ(host.presets_loaded.back().kind, clap::kPresetLocationPlugin);
  EXPECT_EQ(host.presets_loaded.back().location, "(null)");
  EXPECT_EQ(host.presets_loaded.back().key, preset.key);

  // An index with no preset: nothing loaded, nothing told.
  post_from_page("preset 26");
  fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);
  EXPECT_EQ(host.dirty_marks, 1);
  EXPECT_EQ(host.presets_loaded.size(), 1u);
  gui->destroy(p());
}

// A knob dragged over several blocks: each block's output carries what the
// panel did since the block before, so a host hears the values while the
// drag goes on (begin and the first value, the next value, the last value
// and end), not all at once at the release.
TEST_F(ClapGuiPump, ADragReachesTheHostBlockByBlockBetweenBeginAndEnd) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(plugin.activate(48000.0) && plugin.start_processing());
  struct Recorded {
    std::vector<uint16_t> types;
    clap::OutputEvents list{this, [](const clap::OutputEvents* l, const clap::EventHeader* e) {
                              static_cast<Recorded*>(l->ctx)->types.push_back(e->type);
                              return true;
                            }};
  };
  const auto block_after = [&](std::initializer_list<const char*> texts) {
    for (const char* text : texts) post_from_page(text);
    host.role = ThreadRole::Main;  // the pump, between two blocks
    fds->on_fd(p(), views->pump_fd, clap::kPosixFdRead);
    Recorded out;
    StereoBlock audio(256);
    EventList none;
    plugin.process(audio, none.input(), nullptr, &out.list);
    return out.types;
  };
  using Types = std::vector<uint16_t>;
  const uint16_t begin = clap::kEventParamGestureBegin, value = clap::kEventParamValue,
                 end = clap::kEventParamGestureEnd;
  EXPECT_EQ(block_after({"begin master", "set master 0.5"}), (Types{begin, value}));
  EXPECT_EQ(block_after({"set master 0.6"}), (Types{value}));
  EXPECT_EQ(block_after({"set master 0.7", "end master"}), (Types{value, end}));
  EXPECT_EQ(block_after({}), Types{});
  plugin.stop_processing();
  plugin.deactivate();
  host.role = ThreadRole::Main;
  gui->destroy(p());
}

}  // namespace
}  // namespace zumbak::testing
