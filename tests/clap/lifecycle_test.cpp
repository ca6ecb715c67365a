// The order and the threads of the host's calls. A host that calls on the
// wrong thread or out of order gets a refusal (false, the error status or no
// effect), never a crash, and the instance keeps working afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "support/clap/hosted_plugin.h"
#include "support/clap/memory_streams.h"
#include "support/sample_rate_cases.h"

namespace zumbak::testing {
namespace {

class ClapLifecycle : public ::testing::Test {
 protected:
  const clap::Plugin* p() { return plugin.plugin(); }

  // One stereo block of 16 samples, with the given events.
  clap::ProcessStatus process_block(const clap::InputEvents* events = nullptr) {
    StereoBlock out(16);
    float* channels[2] = {out.left.data(), out.right.data()};
    clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
    clap::Process proc{};
    proc.frames_count = 16;
    proc.audio_outputs = &buffer;
    proc.audio_outputs_count = 1;
    proc.in_events = events;
    return p()->process(p(), &proc);
  }

  clap::ProcessStatus process_on(ThreadRole role) {
    host.role = role;
    return process_block();
  }

  ClapModule module;
  FakeHost host;
  HostedPlugin plugin{module, host};
};

TEST_F(ClapLifecycle, InitQueriesTheHostAndHappensOnce) {
  ASSERT_NE(p(), nullptr);
  host.role = ThreadRole::Audio;
  EXPECT_FALSE(p()->init(p()));
  EXPECT_TRUE(plugin.init());
  EXPECT_FALSE(plugin.init());
  const auto asked = [&](const char* id) {
    for (const std::string& q : host.extension_queries) {
      if (q == id) return true;
    }
    return false;
  };
  EXPECT_TRUE(asked(clap::kExtThreadCheck));
  EXPECT_TRUE(asked(clap::kExtLog));
  EXPECT_TRUE(host.log_lines.empty());
}

TEST_F(ClapLifecycle, CallsBeforeInitAreRefused) {
  EXPECT_FALSE(plugin.activate(48000.0));
  EXPECT_FALSE(plugin.start_processing());
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessError);
  host.role = ThreadRole::Main;
  MemoryOutput out;
  const auto* state = static_cast<const clap::PluginState*>(plugin.extension(clap::kExtState));
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->save(p(), out.stream()));
  EXPECT_TRUE(plugin.init());
  EXPECT_TRUE(plugin.activate(48000.0));
}

TEST_F(ClapLifecycle, CallsOutOfOrderAreRefused) {
  ASSERT_TRUE(plugin.init());
  // Not active yet.
  EXPECT_FALSE(plugin.start_processing());
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessError);
  plugin.stop_processing();
  plugin.deactivate();

  ASSERT_TRUE(plugin.activate(44100.0));
  EXPECT_FALSE(plugin.activate(48000.0));                         // already active
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessError);  // not processing

  ASSERT_TRUE(plugin.start_processing());
  EXPECT_FALSE(plugin.start_processing());  // already processing
  plugin.deactivate();                      // must stop processing first: ignored
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);

  plugin.stop_processing();
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessError);
  plugin.deactivate();
  EXPECT_TRUE(plugin.activate(48000.0));
}

TEST_F(ClapLifecycle, CallsOnTheWrongThreadAreRefused) {
  ASSERT_TRUE(plugin.init());
  host.role = ThreadRole::Audio;
  EXPECT_FALSE(p()->activate(p(), 48000.0, 1, 512));
  ASSERT_TRUE(plugin.activate(48000.0));

  host.role = ThreadRole::Main;
  EXPECT_FALSE(p()->start_processing(p()));
  ASSERT_TRUE(plugin.start_processing());
  EXPECT_EQ(process_on(ThreadRole::Main), clap::kProcessError);
  EXPECT_EQ(process_on(ThreadRole::Other), clap::kProcessError);
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);

  host.role = ThreadRole::Main;
  p()->stop_processing(p());  // ignored: still processing
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);

  // The main-thread extensions answer nothing on the audio thread.
  const clap::PluginParams& params = plugin.params();
  clap::ParamInfo info{};
  double value = 0;
  char text[32];
  host.role = ThreadRole::Audio;
  EXPECT_EQ(params.count(p()), 0u);
  EXPECT_FALSE(params.get_info(p(), 0, &info));
  EXPECT_FALSE(params.get_value(p(), 0, &value));
  EXPECT_FALSE(params.value_to_text(p(), 0, 0.5, text, sizeof text));
  const auto* ports =
      static_cast<const clap::PluginAudioPorts*>(plugin.extension(clap::kExtAudioPorts));
  EXPECT_EQ(ports->count(p(), false), 0u);
}

TEST_F(ClapLifecycle, FlushAppliesOnTheThreadThatFitsTheState) {
  ASSERT_TRUE(plugin.init());
  const std::optional<clap::ParamInfo> master = plugin.param_info("master");
  ASSERT_TRUE(master);
  const clap::ParamInfo info = *master;

  const auto flush = [&](ThreadRole role, double value) {
    EventList events;
    events.param_value(0, info.id, value);
    host.role = role;
    plugin.params().flush(p(), events.input(), nullptr);
    return plugin.value(info.id);
  };
  // Inactive: main thread only.
  EXPECT_EQ(flush(ThreadRole::Audio, 0.1), 0.8f);
  EXPECT_EQ(flush(ThreadRole::Main, 0.2), 0.2f);
  // Active: audio thread only.
  ASSERT_TRUE(plugin.activate(48000.0));
  EXPECT_EQ(flush(ThreadRole::Main, 0.3), 0.2f);
  EXPECT_EQ(flush(ThreadRole::Audio, 0.4), 0.4f);
}

TEST_F(ClapLifecycle, WithoutThreadCheckOnlyTheOrderIsEnforced) {
  host.offer_thread_check = false;
  host.role = ThreadRole::Other;
  ASSERT_TRUE(p()->init(p()));
  EXPECT_TRUE(p()->activate(p(), 96000.0, 1, 256));
  EXPECT_FALSE(p()->activate(p(), 96000.0, 1, 256));
  EXPECT_TRUE(p()->start_processing(p()));
  EXPECT_EQ(process_on(ThreadRole::Other), clap::kProcessContinue);
}

TEST_F(ClapLifecycle, SampleRatesOutsideTheRangeAreRefused) {
  ASSERT_TRUE(plugin.init());
  for (const SampleRateCase& c : kSampleRateCases) {
    EXPECT_EQ(plugin.activate(c.rate), c.taken) << c.rate;
    if (c.taken) plugin.deactivate();
  }
  EXPECT_TRUE(plugin.activate(22050.0));
}

TEST_F(ClapLifecycle, ResetAndRestartKeepProcessing) {
  ASSERT_TRUE(plugin.bring_up(48000.0));
  host.role = ThreadRole::Audio;
  p()->reset(p());
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);
  plugin.stop_processing();
  plugin.deactivate();
  ASSERT_TRUE(plugin.activate(44100.0));
  ASSERT_TRUE(plugin.start_processing());
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);
}

TEST_F(ClapLifecycle, DestroyWhileProcessingIsRefused) {
  ASSERT_TRUE(plugin.bring_up(48000.0));
  host.role = ThreadRole::Main;
  p()->destroy(p());  // refused: a block may be running
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);
  // The fixture then stops, deactivates and destroys it properly.
}

// An event list whose first question holds the block inside `process` until
// the test lets it go, so that the main thread can act while it runs.
struct HeldEvents {
  std::atomic<bool> inside{false};
  std::atomic<bool> go{false};
  clap::InputEvents list{this, &HeldEvents::size, &HeldEvents::get};

  static uint32_t size(const clap::InputEvents* l) {
    auto* self = static_cast<HeldEvents*>(l->ctx);
    self->inside = true;
    while (!self->go) std::this_thread::yield();
    return 0;
  }
  static const clap::EventHeader* get(const clap::InputEvents*, uint32_t) { return nullptr; }
};

// A host without a thread check stops processing from its main thread while
// the audio thread is still inside `process`, then deactivates and destroys:
// both are refused (under AddressSanitizer a destroy that went ahead shows
// as a use after free), and the instance goes on working.
TEST_F(ClapLifecycle, DeactivateOrDestroyWhileABlockRunsIsRefused) {
  host.offer_thread_check = false;
  ASSERT_TRUE(plugin.bring_up(48000.0));
  HeldEvents held;
  std::atomic<clap::ProcessStatus> status{clap::kProcessError};
  std::thread audio([&] { status = process_block(&held.list); });
  while (!held.inside) std::this_thread::yield();
  p()->stop_processing(p());
  p()->deactivate(p());
  p()->destroy(p());
  held.go = true;
  audio.join();
  EXPECT_EQ(status, clap::kProcessContinue);
  // Still active: processing starts again without a new activate.
  EXPECT_TRUE(p()->start_processing(p()));
  EXPECT_EQ(process_on(ThreadRole::Audio), clap::kProcessContinue);
}

TEST_F(ClapLifecycle, TablesWithoutAnInstanceAreRefused) {
  ASSERT_TRUE(plugin.init());
  clap::Plugin forged = *p();
  forged.plugin_data = nullptr;
  host.role = ThreadRole::Main;
  EXPECT_FALSE(forged.activate(&forged, 48000.0, 1, 64));
  EXPECT_FALSE(forged.init(&forged));
  EXPECT_EQ(forged.get_extension(&forged, clap::kExtParams), nullptr);
}

}  // namespace
}  // namespace zumbak::testing
