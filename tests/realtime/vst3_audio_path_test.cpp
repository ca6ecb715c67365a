// The VST3 module's audio path under the allocation and lock trap: the
// adapter's process call (parameter queues, events, context, buffers) and
// setProcessing's reset, driven through the loaded bundle. The trap replaces
// the allocator for the whole process, the module's calls included.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "audio_path_trap.h"
#include "support/host_number.h"
#include "support/vst3/hosted_vst3.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

TEST(Vst3AudioPath, NeverAllocatesFreesOrLocks) {
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.bring_up(44100.0, 1024));

  // Everything the host hands over is built before the trap is armed.
  std::array<Vst3EventList, 4> events;
  std::array<ParameterChanges, 4> changes;
  const int16_t notes[] = {36, 38, 42, 46, 49, 56, 75};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) {
      events[static_cast<std::size_t>(k)].note_on(static_cast<int32_t>(17 * i + k),
                                                  notes[(k + i) % 7],
                                                  0.4f + 0.2f * static_cast<float>(i));
      events[static_cast<std::size_t>(k)].note_off(static_cast<int32_t>(17 * i + k + 5),
                                                   notes[(k + i) % 7]);
    }
    changes[static_cast<std::size_t>(k)].add(host_number_of("master"),
                                             {{0, 0.2 * k}, {8, 0.9 - 0.1 * k}});
    changes[static_cast<std::size_t>(k)].add(host_number_of("variation"), {{0, 0.5 * (k % 3)}});
    changes[static_cast<std::size_t>(k)].add(host_number_of(k % 2 ? "run" : "tempo"),
                                             {{0, k % 2 ? 1.0 : 0.3}});
  }
  StereoBlock out(1024);
  const int32_t sizes[] = {512, 1, 37, 1024, 0, 256, 64, 1000};

  clear_trap_counts();
  double beats = 0.5;
  for (int block = 0; block < 2000; ++block) {
    const int32_t frames = sizes[block % 8];
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    if ((block / 300) % 2 == 1) context.state |= ProcessContext::kPlaying;
    if ((block / 600) % 2 == 1)
      context.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
    context.tempo = 128.0;
    context.project_time_music = beats;
    context.cycle_start_music = 4.0;
    context.cycle_end_music = 8.0;
    beats = std::fmod(beats + frames * 128.0 / 60.0 / 44100.0, 8.0);

    Vst3EventList* block_events = block % 3 == 0 ? &events[block % 4] : nullptr;
    ParameterChanges* block_changes = block % 5 == 0 ? &changes[block % 4] : nullptr;
    ProcessContext* block_context = block % 7 == 6 ? nullptr : &context;

    ArmedAudioPath armed;
    if (block % 211 == 100) host.processor->setProcessing(true);
    ASSERT_EQ(host.process(out, block_events, block_changes, block_context, frames), kResultOk);
  }

  const TrapCounts c = trap_counts();
  EXPECT_EQ(c.allocations, 0u);
  EXPECT_EQ(c.frees, 0u);
  EXPECT_EQ(c.locks, 0u);
}

}  // namespace
}  // namespace zumbak::testing
