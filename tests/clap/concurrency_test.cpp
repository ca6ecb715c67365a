// A host's main thread working with the plug-in while its audio thread
// processes: parameter reads and texts, state saves and loads (each load
// restarting the engine at the next block). Every cell they share is atomic;
// this checks that nothing crashes, corrupts memory or stops the audio.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "support/clap/hosted_plugin.h"
#include "support/clap/memory_streams.h"

namespace zumbak::testing {
namespace {

const std::string kBusyDocument =
    R"({"params":{"run":{"bool":true},"master":{"f32":0.6}},"fields":{"pattern":)"
    R"("[[0,4369,4112,0,0,0,0,0,0,0,0,65535],[0,0,0,0,0,0,0,0,0,0,0,0]]"}})";

// One block, called the way the audio thread calls it (HostedPlugin's helper
// would move the simulated thread, which belongs to the main thread here).
clap::ProcessStatus process(const clap::Plugin* plugin, StereoBlock& out, const EventList& events) {
  float* channels[2] = {out.left.data(), out.right.data()};
  clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
  clap::Process p{};
  p.frames_count = static_cast<uint32_t>(out.left.size());
  p.audio_outputs = &buffer;
  p.audio_outputs_count = 1;
  p.in_events = events.input();
  return plugin->process(plugin, &p);
}

TEST(ClapConcurrency, MainThreadWorkWhileTheAudioThreadProcesses) {
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin(module, host);
  ASSERT_TRUE(plugin.init());
  ASSERT_TRUE(plugin.load(framed(kBusyDocument)));
  const std::vector<unsigned char> busy = plugin.save();
  ASSERT_TRUE(plugin.activate(48000.0));

  const std::optional<clap::ParamInfo> found = plugin.param_info("master");
  ASSERT_TRUE(found);
  const clap::ParamInfo master = *found;

  std::atomic<bool> started{false};
  std::atomic<bool> gave_up{false};
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<int> bad_blocks{0};
  std::thread audio([&] {
    host.audio_thread = std::this_thread::get_id();
    if (!plugin.plugin()->start_processing(plugin.plugin())) {
      gave_up = true;
      return;
    }
    started = true;
    for (int k = 0; !stop || k < 50; ++k) {
      EventList events;
      if (k % 7 == 0) events.note_on(static_cast<uint32_t>(k % 256), 38, 0.9);
      if (k % 5 == 0) events.param_mod(0, master.id, (k % 10) * 0.01);
      StereoBlock out(256);
      const bool ok = process(plugin.plugin(), out, events) == clap::kProcessContinue &&
                      out.left == out.right && std::isfinite(out.left[255]);
      if (!ok) ++bad_blocks;
      ++blocks;
    }
    plugin.plugin()->stop_processing(plugin.plugin());
  });
  while (!started && !gave_up) std::this_thread::yield();

  const clap::PluginParams& params = plugin.params();
  const std::vector<unsigned char> quiet = framed(
      R"({"params":{"run":{"bool":false},"master":{"f32":0.3}},"fields":{"editor-width":"1000"}})");
  for (int i = 0; i <= 200; ++i) {
    for (uint32_t index = 0; index < params.count(plugin.plugin()); ++index) {
      clap::ParamInfo info{};
      ASSERT_TRUE(params.get_info(plugin.plugin(), index, &info));
      double value = -1;
      ASSERT_TRUE(params.get_value(plugin.plugin(), info.id, &value));
      char text[64];
      ASSERT_TRUE(params.value_to_text(plugin.plugin(), info.id, value, text, sizeof text));
    }
    MemoryInput in(i % 2 == 0 ? busy : quiet);
    ASSERT_TRUE(plugin.state().load(plugin.plugin(), in.stream()));
    MemoryOutput out;
    ASSERT_TRUE(plugin.state().save(plugin.plugin(), out.stream()));
  }
  stop = true;
  audio.join();

  EXPECT_TRUE(started);
  EXPECT_GE(blocks, 50);
  EXPECT_EQ(bad_blocks, 0);
  // The last load applied the busy document, editor width included.
  const std::vector<unsigned char> last = plugin.save();
  const std::string document(last.begin() + 8, last.end());
  EXPECT_NE(document.find(R"("master":{"f32":0.6})"), std::string::npos);
  EXPECT_NE(document.find(R"("run":{"bool":true})"), std::string::npos);
  EXPECT_NE(document.find(R"("editor-width":"960")"), std::string::npos);
}

}  // namespace
}  // namespace zumbak::testing
