// The engine renders voice by voice between trigger points. These long
// renders hold it to the plain sample-by-sample reference, bit for bit, over
// every voice, chokes, host loops, note floods, automation between blocks and
// many block sizes and sample rates.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "engine_scene.h"
#include "lib/plugin/denormal_guard.h"
#include "reference_engine.h"

namespace zumbak::testing {
namespace {

// Selects how a render starts. Internal sets snap.run, Host and HostLoop pass a moving host
// position, and Stopped does neither. Automation may still flip snap.run later in any of them.
enum class Clock { Internal, Host, HostLoop, Stopped };

// One render's set-up. The blocks list needs at least one non-zero size, because empty blocks do
// not advance the render and it would never end.
struct Scenario {
  const char* name;
  float rate;
  std::vector<uint32_t> blocks;  // block sizes, used in turn
  Clock clock;
  bool dense;     // every row and every alternate on every step, at 300 BPM
  bool automate;  // knobs, master, accent, variation and alts move between blocks
  double seconds;
};

// Entries 0 to 11 hold one half of the pattern and 12 + row the other. In the first half rOH and
// rCH never share a step; in the second they meet on steps 7 and 15, so both cases get rendered.
PatternSnapshot groove() {
  PatternSnapshot p{};
  p[rAC] = steps_mask({0, 6, 12});
  p[rBD] = steps_mask({0, 4, 8, 12});
  p[rSD] = steps_mask({4, 12});
  p[rLT] = steps_mask({10});
  p[rMT] = steps_mask({11});
  p[rHT] = steps_mask({14});
  p[rRS] = steps_mask({3, 7});
  p[rCP] = steps_mask({12});
  p[rCB] = steps_mask({6});
  p[rCY] = steps_mask({0});
  p[rOH] = steps_mask({2, 6, 10, 14});
  p[rCH] = steps_mask({0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15});
  p[12 + rBD] = steps_mask({0, 3, 6, 10});
  p[12 + rCH] = 0xffff;
  p[12 + rOH] = steps_mask({7, 15});
  return p;
}

// Both engines live through the whole render and get identical input, so a difference in state
// carries over into later blocks.
struct Twin {
  Engine fast;
  Engine reference;
};

// Comparing state after each block catches a drift before it can be heard, such as a noise
// generator out of step in a silent voice. Floats are compared as bits, so 0.0 and -0.0 count as
// different.
void expect_same_state(const Engine& a, const Engine& b) {
  for (int k = 0; k < 16; ++k) {
    const DrumVoice& x = a.voices[k];
    const DrumVoice& y = b.voices[k];
    ASSERT_EQ(x.position, y.position) << "voice " << k;
    ASSERT_EQ(x.length, y.length) << "voice " << k;
    ASSERT_EQ(x.noise_state, y.noise_state) << "voice " << k;
    ASSERT_EQ(std::bit_cast<uint32_t>(x.env_a.value), std::bit_cast<uint32_t>(y.env_a.value));
  }
  ASSERT_EQ(a.clock.steps, b.clock.steps);
  ASSERT_EQ(a.clock.last_step, b.clock.last_step);
  ASSERT_EQ(a.clock.internal_running, b.clock.internal_running);
  ASSERT_EQ(std::bit_cast<uint32_t>(a.master_gain), std::bit_cast<uint32_t>(b.master_gain));
  ASSERT_EQ(std::bit_cast<uint32_t>(a.peak), std::bit_cast<uint32_t>(b.peak));
}

// Feeds the same blocks, notes and settings to both engines until the wanted time is rendered,
// comparing return value, samples and state after each block. The fixed seed makes a failure
// repeatable; an added or moved random() call changes all the input after it.
void run_scenario(const Scenario& sc) {
  SCOPED_TRACE(sc.name);
  std::mt19937 random(12345);
  auto unit = [&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); };

  Twin twin{Engine(sc.rate), Engine(sc.rate)};
  ParamSnapshot snap = default_snapshot();
  snap.master = 1.0f;
  snap.run = sc.clock == Clock::Internal;
  PatternSnapshot pattern = groove();
  if (sc.dense) {
    pattern.fill(0xffff);
    // 0x5555 sets the even steps only, so rAC alternates between on and off while the other rows
    // play on all sixteen.
    pattern[rAC] = pattern[12 + rAC] = 0x5555;
    snap.tempo_bpm = 300.0f;
  }

  // 8 seconds at 48 kHz give 384000 samples, or 750 blocks of 512. The last block may run past the
  // total.
  const auto total = static_cast<uint64_t>(sc.seconds * sc.rate);
  uint64_t done = 0;
  std::size_t block_index = 0;
  std::vector<float> out_fast, out_ref;
  std::vector<NoteTrigger> notes;
  // Starts before beat zero so that negative host positions are rendered too.
  double host_beats = -0.37;
  uint64_t sounding = 0;
  uint64_t limited = 0;
  while (done < total) {
    const uint32_t n = sc.blocks[block_index++ % sc.blocks.size()];

    std::optional<HostPosition> host;
    if (sc.clock == Clock::Host || sc.clock == Clock::HostLoop) {
      host = HostPosition{host_beats, 132.0, std::nullopt};
      if (sc.clock == Clock::HostLoop) {
        host->loop_beats = BeatRange{1.0, 1.75};  // three steps
        // Wrapping keeps the overshoot: 1.76 becomes 1.01. It happens between blocks, so a block
        // can itself run across the loop end. One subtraction is enough because a block is far
        // shorter than the loop: 1024 samples at 44.1 kHz last about 0.05 beats. host was built
        // from the old value and needs the new one as well.
        if (host_beats >= 1.75) host->beats = host_beats = 1.0 + (host_beats - 1.75);
      }
      // Beats per block are samples times beats per second over the rate: 32 samples at 48 kHz and
      // 132 BPM move about 0.0015 beats.
      host_beats += n * 132.0 / 60.0 / sc.rate;
    }

    notes.clear();
    // Each seventh block gets a flood of 128 notes, the others 0 to 3. An empty block gets none,
    // which also keeps the modulo by n below from dividing by zero.
    const uint32_t note_count = n == 0 ? 0 : (block_index % 7 == 0 ? 128 : random() % 4);
    uint32_t at = 0;
    for (uint32_t k = 0; k < note_count && n > 0; ++k) {
      // Two times in three the offset is kept, so several notes land on the same sample.
      if (random() % 3 == 0) at = static_cast<uint32_t>(random() % n);  // some out of order
      // Notes run from 34 to 77, and velocities from 0 to 127, zero included.
      const uint8_t note = static_cast<uint8_t>(34 + random() % 44);
      notes.push_back({at, note, static_cast<uint8_t>(random() % 128)});
    }

    if (sc.automate && block_index % 3 == 0) {
      for (auto& k : snap.knobs) k = {unit(), unit(), unit(), unit(), unit()};
      snap.knobs[10].level = random() % 4 == 0 ? 0.0f : unit();  // silent closed hat now and then
      snap.accent = unit();
      // Goes up to 1.2, so the master is also tried above the 1.0 it starts with.
      snap.master = unit() * 1.2f;
      snap.variation = static_cast<uint8_t>(random() % 3);
      for (auto& a : snap.alt) a = random() % 2 == 0;
      if (random() % 5 == 0) snap.run = !snap.run;
    }
    if (sc.dense) {
      // Overrides the automated values of these five alternates, so it must come after them. They
      // switch every eight blocks: off for block_index 1 to 7, on for 8 to 15.
      for (std::size_t i = 2; i <= 6; ++i) snap.alt[i] = (block_index / 8) % 2 == 1;
    }

    // The buffers start with different values, so a sample that either engine leaves unwritten
    // shows up as a mismatch.
    out_fast.assign(n, 5.0f);
    out_ref.assign(n, 6.0f);
    const int32_t a = process_block(twin.fast, out_fast.data(), n, snap, pattern, host,
                                    notes.data(), static_cast<uint32_t>(notes.size()));
    const int32_t b =
        process_block_reference(twin.reference, out_ref.data(), n, snap, pattern, host,
                                notes.data(), static_cast<uint32_t>(notes.size()));
    ASSERT_EQ(a, b) << "block " << block_index;
    // memcmp settles the usual case quickly; the loop runs only on a mismatch, to report the first
    // differing sample.
    if (n > 0 && std::memcmp(out_fast.data(), out_ref.data(), n * sizeof(float)) != 0) {
      for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(out_fast[i]), std::bit_cast<uint32_t>(out_ref[i]))
            << "block " << block_index << " sample " << i << ": " << out_fast[i] << " vs "
            << out_ref[i];
      }
    }
    expect_same_state(twin.fast, twin.reference);
    for (uint32_t i = 0; i < n; ++i) {
      sounding += out_fast[i] != 0.0f;
      // peak is read after the block, so a block's samples count either all together or not at
      // all.
      limited += twin.fast.peak >= kLimiterQuiet;
    }
    done += n;
  }
  // The render must have sounded, and the loud ones must have reached the
  // limiter, or the comparison proves little.
  EXPECT_GT(sounding, total / 4);
  if (sc.dense) {
    EXPECT_GT(limited, 0u);
  }
}

class EngineEquivalence : public ::testing::TestWithParam<Scenario> {};

TEST_P(EngineEquivalence, MatchesThePlainRenderingBitForBit) {
  // Held around the whole render, so both engines run under the same guard.
  DenormalGuard guard;
  run_scenario(GetParam());
}

// The values follow the field order of Scenario. The uneven block lists move block edges against
// the steps: 1, 7, 333, 4096, 0 and 64 add up to 4501 samples a round.
INSTANTIATE_TEST_SUITE_P(Renders, EngineEquivalence,
                         ::testing::Values(Scenario{"groove, internal clock, 48 kHz, block 512",
                                                    48000.0f,
                                                    {512},
                                                    Clock::Internal,
                                                    false,
                                                    false,
                                                    8.0},
                                           Scenario{"every voice ringing, 48 kHz, block 512",
                                                    48000.0f,
                                                    {512},
                                                    Clock::Internal,
                                                    true,
                                                    false,
                                                    4.0},
                                           Scenario{"every voice ringing, 96 kHz, odd blocks",
                                                    96000.0f,
                                                    {1, 7, 333, 4096, 0, 64},
                                                    Clock::Internal,
                                                    true,
                                                    true,
                                                    3.0},
                                           Scenario{"host loop of three steps, 44.1 kHz",
                                                    44100.0f,
                                                    {441, 1024, 32},
                                                    Clock::HostLoop,
                                                    false,
                                                    true,
                                                    6.0},
                                           Scenario{"host clock, automation, 48 kHz, block 32",
                                                    48000.0f,
                                                    {32},
                                                    Clock::Host,
                                                    false,
                                                    true,
                                                    6.0},
                                           Scenario{"stopped, notes only, 22.05 kHz, block 1",
                                                    22050.0f,
                                                    {1},
                                                    Clock::Stopped,
                                                    false,
                                                    true,
                                                    2.0},
                                           Scenario{"groove, automation, 48 kHz, block 4096",
                                                    48000.0f,
                                                    {4096, 3, 4095},
                                                    Clock::Internal,
                                                    false,
                                                    true,
                                                    8.0}),
                         [](const ::testing::TestParamInfo<Scenario>& param) {
                           // Test names may not hold the spaces and commas of Scenario::name, so
                           // the index is used and the full name appears in the failure trace.
                           // Reordering the list renames the cases.
                           return "case" + std::to_string(param.index);
                         });

// Runs the engine against itself, without the reference, so that state shared between instances or
// left unset would show. Every fiftieth block carries one note at an offset equal to its block
// number: 0, 50, 100 and on to 350.
TEST(EngineEquivalence, TwoFreshEnginesRenderTheSame) {
  DenormalGuard guard;
  Engine a(48000.0f), b(48000.0f);
  ParamSnapshot snap = default_snapshot();
  snap.run = true;
  const PatternSnapshot pattern = groove();
  std::vector<float> x(512), y(512);
  for (int block = 0; block < 400; ++block) {
    const NoteTrigger notes[] = {{static_cast<uint32_t>(block % 512), 49, 127}};
    const uint32_t count = block % 50 == 0 ? 1 : 0;
    process_block(a, x.data(), 512, snap, pattern, std::nullopt, notes, count);
    process_block(b, y.data(), 512, snap, pattern, std::nullopt, notes, count);
    ASSERT_EQ(std::memcmp(x.data(), y.data(), sizeof(float) * 512), 0) << "block " << block;
  }
}

}  // namespace
}  // namespace zumbak::testing
