// The plug-in object as a format adapter drives it: construction, the block
// entry's channel and note handling, initialise, reset and the re-initialise
// request.

#include "lib/plugin/plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "lib/engine/voice_routing.h"
#include "lib/params/parameter_table.h"
#include "support/queue_fixture.h"
#include "support/sample_rate_cases.h"

namespace zumbak::testing {
namespace {

using zumbak::testing::kSampleRateCases;
using zumbak::testing::SampleRateCase;

// A stereo (or other) buffer whose channels start out as a marker value.
struct Buffer {
  // The marker 7 lies outside [-1, 1], so an untouched sample cannot be mistaken for output. The
  // pointers are taken once the channel vectors exist; a copied Buffer would still point at the
  // samples of the one it was copied from.
  Buffer(uint32_t channel_count, uint32_t frame_count)
      : data(channel_count, std::vector<float>(frame_count, 7.0f)), frames(frame_count) {
    for (auto& c : data) pointers.push_back(c.data());
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
  uint32_t frames;

  uint32_t channels() const { return static_cast<uint32_t>(data.size()); }
};

// The default Transport is not playing, so the sequencer follows the run parameter unless a test
// passes a transport of its own.
ProcessStatus run(Plugin& plugin, Buffer& buffer, VectorQueue& queue,
                  const Transport& transport = {}) {
  return plugin.process(buffer.pointers.data(), buffer.channels(), buffer.frames, transport, queue);
}

// Renders a stereo block without notes and drops the audio, for tests that look at the engine's
// state afterwards.
ProcessStatus run(Plugin& plugin, uint32_t frames, const Transport& transport = {}) {
  Buffer b(2, frames);
  VectorQueue q;
  return run(plugin, b, q, transport);
}

// Takes the value in the parameter's own units, not the normalised 0 to 1 the host sends.
void set(Plugin& plugin, std::size_t index, double plain) {
  plugin.params()->set_plain(index, plain);
}

bool any_voice_sounds(const Plugin& plugin) {
  for (const DrumVoice& v : plugin.engine().voices) {
    if (v.is_active()) return true;
  }
  return false;
}

// Nothing is initialised here on purpose: the constructor alone has to leave a usable engine at 48
// kHz.
TEST(Plugin, NewObjectRunsAt48kWithItsDefaults) {
  Plugin plugin;
  EXPECT_EQ(plugin.playing_step()->load(), -1);
  EXPECT_EQ(plugin.engine().sample_rate, 48000.0f);
  EXPECT_EQ(plugin.engine().master_gain, 0.8f);
  EXPECT_FALSE(any_voice_sounds(plugin));
  EXPECT_EQ(plugin.params()->plain(param_index("master")), 0.8f);
  EXPECT_EQ(plugin.params()->pattern().mask(1), 0);
}

TEST(Plugin, StereoBlockCarriesTheSameSignalOnBothSides) {
  Plugin plugin;
  Buffer b(2, 512);
  VectorQueue q({VectorQueue::note_on(3, 38, 1.0f), VectorQueue::note_on(40, 46, 0.5f)});
  EXPECT_EQ(run(plugin, b, q), ProcessStatus::KeepAlive);
  EXPECT_TRUE(q.empty());
  // Comparing bytes is stricter than comparing floats: it would tell 0 from -0.
  EXPECT_EQ(std::memcmp(b.data[0].data(), b.data[1].data(), 512 * sizeof(float)), 0);
  // Frame 100 lies after both strikes, at 3 and 40. Without this check two silent channels would
  // pass as equal.
  EXPECT_NE(b.data[0][100], 0.0f);
  EXPECT_EQ(plugin.playing_step()->load(), -1) << "the sequencer is stopped";
}

// A block that is not stereo returns early with Normal. Its notes are still taken from the queue,
// or they would sound late in a following block, but they strike no voice, and the published step
// keeps the marker 7.
TEST(Plugin, OtherChannelCountsWriteNothingButUseUpTheNotes) {
  for (uint32_t channels : {1u, 4u, 0u}) {
    Plugin plugin;
    plugin.playing_step()->store(7);
    Buffer b(channels, 64);
    VectorQueue q({VectorQueue::note_on(0, 36, 1.0f)});
    EXPECT_EQ(run(plugin, b, q), ProcessStatus::Normal) << channels;
    EXPECT_TRUE(q.empty());
    for (const auto& c : b.data) {
      for (float x : c) ASSERT_EQ(x, 7.0f);
    }
    EXPECT_EQ(plugin.playing_step()->load(), 7);
    EXPECT_FALSE(any_voice_sounds(plugin));
  }
}

TEST(Plugin, NoteFloodPlaysOnlyTheFirst128) {
  Plugin plugin;
  std::vector<NoteEvent> events;
  // The first 128 notes all strike voice 0 and the 72 after them voice 1, so a single note too
  // many makes voice 1 sound.
  for (int i = 0; i < 128; ++i) events.push_back(VectorQueue::note_on(0, 36));
  for (int i = 0; i < 72; ++i) events.push_back(VectorQueue::note_on(0, 38));
  Buffer b(2, 64);
  VectorQueue q(events);
  run(plugin, b, q);
  EXPECT_TRUE(q.empty());
  EXPECT_TRUE(plugin.engine().voices[0].is_active());
  EXPECT_FALSE(plugin.engine().voices[1].is_active()) << "note-ons past the 128th are dropped";
}

TEST(Plugin, EmptyBlockEmptiesTheQueueAndPublishesTheStep) {
  Plugin plugin;
  set(plugin, param_index("run"), 1.0);
  // At 120 BPM a step lasts 6000 samples, so step 5 begins at 30000 and the block ends ten samples
  // into it.
  run(plugin, 6000 * 5 + 10);
  EXPECT_EQ(plugin.playing_step()->load(), 5);
  // The sequencer does not produce -7, so finding 5 afterwards proves that the empty block
  // published the step itself.
  plugin.playing_step()->store(-7);
  Buffer b(2, 0);
  VectorQueue q({VectorQueue::note_on(0, 36, 1.0f)});
  EXPECT_EQ(run(plugin, b, q), ProcessStatus::KeepAlive);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(plugin.playing_step()->load(), 5);
}

TEST(Plugin, RunAtTheDefaultTempoPlaysStepOneAtSample6000) {
  // The default tempo position gives 30 x 10^0.60206 = 120.0000076 BPM in
  // 32-bit float: step 1 lies 0.0004 sample early and still rounds to 6000.
  Plugin plugin;
  set(plugin, param_index("run"), 1.0);
  plugin.params()->pattern().toggle(0, 1, 0);
  plugin.params()->pattern().toggle(0, 2, 1);
  run(plugin, 6001);
  // A voice's position counts the samples rendered since its strike. Struck at sample 0 it reads
  // 6001 after this block, and struck at sample 6000, the block's last, it reads 1.
  EXPECT_EQ(plugin.engine().voices[0].position, 6001u);
  EXPECT_EQ(plugin.engine().voices[1].position, 1u);
  EXPECT_EQ(plugin.playing_step()->load(), 1);
}

TEST(Plugin, TempoChangesTakeEffectAtTheNextBlock) {
  Plugin plugin;
  set(plugin, param_index("run"), 1.0);
  plugin.params()->pattern().toggle(0, 2, 1);  // SD on step 1
  // A step lasts 48000 * 15 / BPM samples: 2400 at 300 BPM and 24000 at 30 BPM. Going back to the
  // first tempo shows that nothing from the slow one is kept.
  const std::pair<double, uint32_t> tempos[] = {{1.0, 2400}, {0.0, 24000}, {1.0, 2400}};
  for (const auto& [x, samples] : tempos) {
    set(plugin, param_index("tempo"), x);
    // Puts the internal clock back to step 0 at the next block's first sample, so step 1 falls
    // exactly one step length later.
    plugin.reset();
    run(plugin, samples + 1);
    EXPECT_EQ(plugin.engine().voices[1].position, 1u) << "tempo position " << x;
  }
}

// The run parameter stays off: a playing host is enough to drive the steps.
TEST(Plugin, HostTransportDrivesTheSequencer) {
  Plugin plugin;
  plugin.params()->pattern().toggle(0, 1, 10);  // BD on step 10
  Transport t;
  t.playing = true;
  t.tempo_bpm = 120.0;
  // These are 1.15 seconds, or step 9.2 at four steps per beat. Step 10 is 0.8 of a step away,
  // 4800 samples, which leaves 1200 of the 6000 for the voice.
  t.position_seconds = 2.3 * 60.0 / 120.0;  // beat 2.3
  run(plugin, 6000, t);
  EXPECT_EQ(plugin.playing_step()->load(), 10);
  EXPECT_EQ(plugin.engine().voices[0].position, 1200u) << "step 10 at sample 4800";
}

TEST(Plugin, InitialiseSilencesTheVoicesAndRetimesTheSteps) {
  Plugin plugin;
  set(plugin, param_index("run"), 1.0);
  // At 44.1 kHz a step lasts 5512.5 samples, so step 2 is the first after the start to fall on a
  // whole sample, 11025.
  plugin.params()->pattern().toggle(0, 2, 2);  // SD on step 2
  {
    Buffer b(2, 256);
    VectorQueue q({VectorQueue::note_on(0, 49, 1.0f)});
    // This block also moves the clock on by 256 samples. If initialise did not restart it, step 2
    // would come early in the last block and the position would not be 1.
    run(plugin, b, q);
  }
  ASSERT_TRUE(any_voice_sounds(plugin));
  plugin.playing_step()->store(7);
  plugin.initialise(44100.0);
  EXPECT_FALSE(any_voice_sounds(plugin));
  EXPECT_EQ(plugin.engine().sample_rate, 44100.0f);
  EXPECT_EQ(plugin.playing_step()->load(), 7) << "kept until the next block";
  EXPECT_EQ(plugin.params()->plain(param_index("run")), 1.0) << "parameters are kept";
  run(plugin, 11025 + 1);  // at 120 BPM a step lasts 44100 / 8 samples
  EXPECT_EQ(plugin.engine().voices[1].position, 1u);
}

TEST(Plugin, ResetRestartsTheInternalClock) {
  Plugin plugin;
  set(plugin, param_index("run"), 1.0);
  plugin.params()->pattern().toggle(0, 1, 0);  // BD on step 0
  run(plugin, 6000 * 3 + 100);
  EXPECT_EQ(plugin.playing_step()->load(), 3);
  plugin.reset();
  // Reset leaves the published step alone; the next block replaces it.
  EXPECT_EQ(plugin.playing_step()->load(), 3);
  EXPECT_EQ(plugin.engine().master_gain, 0.8f);
  EXPECT_EQ(plugin.engine().sample_rate, 48000.0f);
  run(plugin, 100);
  EXPECT_EQ(plugin.playing_step()->load(), 0);
  EXPECT_EQ(plugin.engine().voices[0].position, 100u) << "step 0 again at the block's start";
}

// Reset and initialise rebuild the engine in place over one that was
// sounding, its lanes loaded: what follows must be exactly what a new
// plug-in renders, for every rate change the host can make.
TEST(Plugin, ResetAndInitialiseRenderAsANewPlugin) {
  // Every sound struck once at the start of the first block.
  const auto play = [](Plugin& plugin, uint32_t frames, bool strike) {
    std::vector<NoteEvent> notes;
    // With strike false the loop ends before its first note, and the block just carries on what is
    // sounding.
    for (uint8_t key = 36; strike && key <= 75; ++key)
      notes.push_back(VectorQueue::note_on(0, key, 1.0f));
    Buffer b(2, frames);
    VectorQueue q(std::move(notes));
    run(plugin, b, q);
    return b.data[0];
  };
  struct Case {
    const char* what;
    // The rates the used plug-in runs at before and after the change; a plain reset cannot change
    // the rate, so there they are equal.
    double before, after;
    bool initialise;
  };
  const Case cases[] = {{"reset", 48000.0, 48000.0, false},
                        {"initialise, same rate", 48000.0, 48000.0, true},
                        {"initialise, new rate", 96000.0, 44100.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plugin used;
    used.initialise(c.before);
    play(used, 3000, true);  // every voice mid-sound, in its lanes
    ASSERT_TRUE(any_voice_sounds(used));
    if (c.initialise) used.initialise(c.after);
    // Both plug-ins end on initialise or reset in the same way, so any difference in the audio
    // must come from what the used one rendered earlier.
    used.reset();
    Plugin fresh;
    fresh.initialise(c.after);
    fresh.reset();
    // The strike is in the first block alone; the three after it compare the tails, where leftover
    // filter or envelope state would show. The match is bit for bit, with no tolerance.
    for (int block = 0; block < 4; ++block) {
      const std::vector<float> a = play(used, 1024, block == 0);
      const std::vector<float> b = play(fresh, 1024, block == 0);
      ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "block " << block;
    }
  }
}

TEST(Plugin, ResetDuringHostPlaybackReplaysTheStepAtTheHostPosition) {
  Plugin plugin;
  plugin.params()->pattern().toggle(0, 1, 4);  // BD on step 4
  Transport t;
  t.playing = true;
  t.tempo_bpm = 120.0;
  // Four steps make a beat, so beat 1 is step 4, right at the block's first sample.
  t.position_beats = 1.0;  // step 4
  run(plugin, 100, t);
  EXPECT_EQ(plugin.engine().voices[0].position, 100u);
  // The position goes on to 200 because a step equal to the last one played is not struck again. A
  // new strike would put it back to 100.
  run(plugin, 100, t);  // the host reports the same step again: not replayed
  EXPECT_EQ(plugin.engine().voices[0].position, 200u);
  plugin.reset();
  run(plugin, 100, t);
  EXPECT_EQ(plugin.engine().voices[0].position, 100u) << "reset cleared the last step";
}

TEST(Plugin, ReinitialiseRequestIsHonouredAtTheNextBlock) {
  Plugin plugin;
  // A rate other than the default, so that a re-initialise falling back to 48 kHz would be noticed
  // at the end.
  plugin.initialise(96000.0);
  {
    Buffer b(2, 64);
    VectorQueue q({VectorQueue::note_on(0, 49, 1.0f)});
    run(plugin, b, q);
  }
  ASSERT_TRUE(plugin.engine().voices[13].is_active());
  plugin.request_reinitialise();
  EXPECT_TRUE(plugin.engine().voices[13].is_active()) << "nothing happens before the next block";
  Buffer b(2, 64);
  // The engine is rebuilt before the block's notes are played, or this strike would be lost.
  // Struck at frame 10 of 64, the voice has run 54 samples at the end.
  VectorQueue q({VectorQueue::note_on(10, 36, 1.0f)});
  run(plugin, b, q);
  EXPECT_FALSE(plugin.engine().voices[13].is_active());
  EXPECT_EQ(plugin.engine().voices[0].position, 54u) << "the block's own notes still play";
  EXPECT_EQ(plugin.engine().sample_rate, 96000.0f);
  // If the request were still pending, this block would silence voice 0 again; instead it goes on
  // from 54 to 118.
  run(plugin, 64);
  EXPECT_EQ(plugin.engine().voices[0].position, 118u) << "honoured once";
}

TEST(Plugin, SampleRatesOutsideTheRangeAreRefused) {
  // A rate outside 8 kHz..768 kHz is refused and the engine keeps its rate;
  // every rate taken must neither stall nor put anything but samples in
  // [-1, 1] into the host's buffer.
  for (const SampleRateCase& c : kSampleRateCases) {
    SCOPED_TRACE(c.rate);
    Plugin plugin;
    set(plugin, param_index("run"), 1.0);
    plugin.params()->pattern().toggle(0, 1, 0);
    plugin.params()->pattern().toggle(0, 11, 1);
    // The static check and initialise must agree, since a caller may ask the one before it calls
    // the other.
    EXPECT_EQ(Plugin::usable_sample_rate(c.rate), c.taken);
    EXPECT_EQ(plugin.initialise(c.rate), c.taken);
    // A refused rate leaves the 48 kHz set at construction.
    EXPECT_EQ(plugin.engine().sample_rate, c.taken ? static_cast<float>(c.rate) : 48000.0f);
    if (!c.taken) continue;
    Transport host;
    host.playing = true;
    host.tempo_bpm = 120.0;
    // A position in samples has to be converted with the current rate, so this takes the rate
    // through the host path too.
    host.position_samples = 1000;
    for (int block = 0; block < 8; ++block) {
      Buffer b(2, 256);
      VectorQueue q({VectorQueue::note_on(5, 36, 1.0f), VectorQueue::note_on(9, 46, 1.0f)});
      // Odd blocks follow the host and even ones the internal clock, so the hand-over between the
      // two happens at every block and every accepted rate.
      EXPECT_EQ(run(plugin, b, q, block % 2 ? host : Transport{}), ProcessStatus::KeepAlive);
      // NaN fails both comparisons, so it is caught here along with values out of range.
      for (float x : b.data[0]) ASSERT_TRUE(x >= -1.0f && x <= 1.0f) << x;
    }
  }
}

TEST(Plugin, TheLoudestKitIsClippedToUnitAtTheOutput) {
  // Every sound accented at full level, every knob at its top, struck
  // together again and again at 384 kHz: the limiter alone lets a few
  // samples past full scale, and the output holds them at exactly 1.
  Plugin plugin;
  plugin.initialise(384000.0);
  plugin.reset();
  // Run is a switch and stays off, so the notes below are the sole source of strikes.
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (kParams[i].kind == ParamKind::Float) plugin.params()->set_normalised(i, 1.0);
  }
  float peak = 0.0f;
  int at_full_scale = 0;
  for (int block = 0; block < 100; ++block) {
    Buffer b(2, 256);
    std::vector<NoteEvent> notes;
    // Strikes come every 1024 samples, under 3 ms at 384 kHz, so new hits pile onto sounds that
    // are still loud.
    if (block % 4 == 0) {
      for (const auto& n : routing::kNoteTable)
        notes.push_back(VectorQueue::note_on(0, n.note, 1.0f));
    }
    VectorQueue q(notes);
    run(plugin, b, q);
    for (const auto& channel : b.data) {
      for (float x : channel) {
        ASSERT_TRUE(x >= -1.0f && x <= 1.0f) << x << " in block " << block;
        peak = std::max(peak, std::fabs(x));
        if (std::fabs(x) == 1.0f) ++at_full_scale;
      }
    }
  }
  // The loop has already kept the peak from going above 1; equality shows that the limit was
  // really touched.
  EXPECT_EQ(peak, 1.0f);
  EXPECT_GT(at_full_scale, 0) << "the clip was never reached: the test shows nothing";
}

TEST(Plugin, MasterGlideStartsFromPointEightAfterConstruction) {
  Plugin plugin;
  set(plugin, param_index("master"), 1.0);
  run(plugin, 480);
  // 480 samples are 10 ms at 48 kHz, one time constant of the glide. The gap of 0.2 between 0.8
  // and 1 has then shrunk by a factor of e to about 0.0736, which puts the gain near 0.9264. A
  // glide starting from 0 would be far below that.
  EXPECT_NEAR(plugin.engine().master_gain, 1.0 - 0.2 / std::exp(1.0), 1e-4);
}

}  // namespace
}  // namespace zumbak::testing
