// The audio path (process, reset, initialise) under the allocation and lock
// trap: a long render that plays every voice, chokes, host loops, automation,
// a re-initialise request, odd buffers and a flood of notes.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "audio_path_trap.h"
#include "lib/params/parameter_table.h"
#include "lib/plugin/plugin.h"

namespace zumbak::testing {
namespace {

// A note queue over a fixed array, so that handing out events allocates
// nothing of its own.
class FixedQueue final : public NoteQueue {
 public:
  void clear() { size_ = read_ = 0; }
  void note_on(uint32_t offset, uint8_t note, float velocity) {
    if (size_ < events_.size())
      events_[size_++] = {NoteEvent::Kind::NoteOn, offset, note, velocity};
  }
  void other(uint32_t offset) {
    if (size_ < events_.size()) events_[size_++] = {NoteEvent::Kind::Other, offset, 60, 0.0f};
  }
  bool next(NoteEvent& event) override {
    if (read_ == size_) return false;
    event = events_[read_++];
    return true;
  }

 private:
  std::array<NoteEvent, 256> events_{};
  std::size_t size_ = 0;
  std::size_t read_ = 0;
};

constexpr uint8_t kEveryNote[] = {36, 37, 38, 39, 41, 42, 45, 46, 48, 49, 56, 62, 63, 64, 70, 75};

// Checks the trap itself, so that zero counts in the test below mean something.
TEST(AudioPathTrap, CountsAllocationsFreesAndLocks) {
  clear_trap_counts();
  std::mutex mutex;
  {
    ArmedAudioPath armed;
    // The volatile pointers keep the compiler from removing an allocation whose result is
    // otherwise unused.
    void* volatile p = std::malloc(32);
    std::free(p);
    int* volatile q = new int(3);
    delete q;
    mutex.lock();
    mutex.unlock();
  }
  const TrapCounts c = trap_counts();
  // Lower bounds, since library code may add calls of its own: malloc and new make two
  // allocations, free and delete two frees.
  EXPECT_GE(c.allocations, 2u);
  EXPECT_GE(c.frees, 2u);
  EXPECT_GE(c.locks, 1u);
  clear_trap_counts();
  void* volatile p = std::malloc(32);
  std::free(p);
  EXPECT_EQ(trap_counts().allocations, 0u) << "unarmed calls are not counted";
}

TEST(AudioPath, NeverAllocatesFreesOrLocks) {
  Plugin plugin;
  ParameterSet& params = *plugin.params();
  constexpr uint32_t kMaxFrames = 4096;
  std::vector<float> left(kMaxFrames), right(kMaxFrames), extra(kMaxFrames);
  float* stereo[] = {left.data(), right.data()};
  float* quad[] = {left.data(), right.data(), extra.data(), extra.data()};
  FixedQueue queue;
  Transport transport;

  {
    ArmedAudioPath armed;
    plugin.initialise(44100.0);
  }
  params.set_normalised(param_index("run"), 1.0);
  params.set_normalised(param_index("variation"), 0.5);  // A then B
  for (unsigned p = 0; p < 2; ++p) {
    for (unsigned row = 0; row < 12; ++row) {
      for (unsigned step = 0; step < 16; ++step) {
        if ((step + row + p) % 3 != 0 || row == 11 || row == 10)
          params.pattern().toggle(p, row, step);
      }
    }
  }

  const uint32_t sizes[] = {512, 1, 37, 4096, 0, 256, 64, 1000};
  const double rate = 44100.0;
  double beats = 0.0;
  uint64_t rendered = 0;
  clear_trap_counts();
  for (int block = 0; rendered < static_cast<uint64_t>(rate) * 90; ++block) {
    const uint32_t frames = sizes[block % 8];

    // Main-thread work between blocks: automation, modulation, alternates,
    // tempo, and now and then a state-load style re-initialise request.
    // Each of the parameters before the tempo in turn: the accent, the kit's
    // knobs and switches, and the master.
    const std::size_t knob = static_cast<std::size_t>(block) % param_index("tempo");
    params.set_normalised(knob, static_cast<double>((block * 37) % 101) / 100.0);
    params.set_modulation(param_index("master"), (block % 5) * 0.05 - 0.1);
    if (block % 40 == 0) {
      for (const char* alt : {"lt_alt", "mt_alt", "ht_alt", "rs_alt", "cp_alt"}) {
        const auto i = *params.find_id(alt);
        params.set_normalised(i, params.normalised(i) > 0.5 ? 0.0 : 1.0);
      }
      params.set_normalised(param_index("tempo"), static_cast<double>(block % 400) / 400.0);
    }
    if (block % 500 == 250) plugin.request_reinitialise();

    // The host's transport: stopped, playing straight, then in a short loop.
    const int phase = (block / 300) % 3;
    transport = {};
    if (phase > 0) {
      transport.playing = true;
      transport.tempo_bpm = 128.0;
      transport.position_beats = beats;
      if (phase == 2) {
        transport.loop_beats = BeatRange{4.0, 5.5};
        if (beats >= 5.5) beats = 4.0 + (beats - 5.5);
        transport.position_beats = beats;
      }
      beats += frames * 128.0 / 60.0 / rate;
    }

    queue.clear();
    if (frames > 0) {
      if (block % 97 == 13) {
        for (int i = 0; i < 200; ++i) queue.note_on(frames / 2, kEveryNote[i % 16], 0.9f);
      } else {
        for (int i = 0; i < block % 5; ++i) {
          queue.other(0);
          queue.note_on((static_cast<uint32_t>(block) * 7u + 3u * i) % frames,
                        kEveryNote[(block + i) % 16], (i % 2) ? 1.0f : 0.3f);
        }
      }
    }

    ArmedAudioPath armed;
    if (block % 211 == 100) plugin.reset();
    const bool odd = block % 173 == 50;
    plugin.process(odd ? quad : stereo, odd ? 4u : 2u, frames, transport, queue);
    rendered += frames;
  }

  const TrapCounts c = trap_counts();
  EXPECT_EQ(c.allocations, 0u);
  EXPECT_EQ(c.frees, 0u);
  EXPECT_EQ(c.locks, 0u);
  EXPECT_GT(rendered, 0u);
}

}  // namespace
}  // namespace zumbak::testing
