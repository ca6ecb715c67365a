// The sequencer: which steps fire, at which sample, with which pattern,
// accent and choke, under the internal clock and the host's.

#include <gtest/gtest.h>

#include "engine_scene.h"
#include "voices/dsp/timing.h"

namespace zumbak::testing {
namespace {

struct InternalTiming {
  float rate;
  float bpm;
  int step;
  uint32_t sample;
};

TEST(StepStage, InternalClockPlacesEachStepAtItsSample) {
  const InternalTiming cases[] = {
      {48000.0f, 120.0f, 1, 6000},   {48000.0f, 120.0f, 3, 18000}, {44100.0f, 120.0f, 2, 11025},
      {96000.0f, 120.0f, 1, 12000},  {48000.0f, 300.0f, 1, 2400},  {48000.0f, 30.0f, 1, 24000},
      {48000.0f, 300.0f, 15, 36000},
  };
  for (const InternalTiming& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.bpm << " BPM, step " << c.step);
    Scene s(c.rate);
    s.snapshot.run = true;
    s.snapshot.tempo_bpm = c.bpm;
    s.set_row(0, rBD, {0});
    s.set_row(0, rSD, {c.step});
    s.play(1);
    EXPECT_EQ(s.struck_at(BD), 0u) << "step 0 opens the first block";
    s.play(c.sample - 1);  // up to the sample before the step
    EXPECT_EQ(s.struck_at(SD), std::nullopt);
    s.play(1);
    EXPECT_EQ(s.struck_at(SD), 0u);
  }
}

TEST(StepStage, BlockSplitDoesNotMoveAStep) {
  // Step 1 at 120 BPM lies at sample 6000 however the blocks fall.
  for (uint32_t first : {1u, 100u, 5999u, 6000u}) {
    Scene s;
    s.snapshot.run = true;
    s.snapshot.tempo_bpm = 120.0f;
    s.set_row(0, rSD, {1});
    s.play(first);
    s.play(6001 - first);
    EXPECT_EQ(s.struck_at(SD), 6000 - first) << "first block " << first;
  }
}

struct HostCase {
  const char* name;
  double beats;
  uint32_t block;
  std::initializer_list<int> lit;  // BD steps
  std::optional<uint32_t> bd_at;
  int32_t playing;
};

TEST(StepStage, HostClockFollowsTheHostPosition) {
  const HostCase cases[] = {
      {"from zero", 0.0, 100, {0}, 0u, 0},
      {"from beat 2.3, step 10 at 0.8 step in", 2.3, 6000, {10}, 4800u, 10},
      {"from beat 2.3, step 9 is not played", 2.3, 6000, {9}, std::nullopt, 10},
      {"before zero", -1.0, 6000, {0, 12, 13, 14, 15}, std::nullopt, -1},
      {"crossing zero", -0.25, 6100, {0}, 6000u, 0},
      {"bar 3 plays step 0 of the pattern", 8.0, 10, {0}, 0u, 0},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.host = HostPosition{c.beats, 120.0, std::nullopt};
    s.pattern[rBD] = steps_mask(c.lit);
    EXPECT_EQ(s.play(c.block), c.playing);
    EXPECT_EQ(s.struck_at(BD), c.bd_at);
  }
}

TEST(StepStage, HostClockIgnoresTheTempoParameterAndRun) {
  for (bool run : {false, true}) {
    Scene s;
    s.snapshot.run = run;
    s.snapshot.tempo_bpm = 30.0f;
    s.host = HostPosition{0.0, 240.0, std::nullopt};
    s.set_row(0, rSD, {1});
    s.play(3001);
    EXPECT_EQ(s.struck_at(SD), 3000u) << "run " << run;
  }
}

TEST(StepStage, LoopWrapPlaysTheLoopStartAtTheWrapSample) {
  // Loop of beats 0..1 (steps 0..4). From step 2.5, a block of 12000 samples
  // reaches step 4.5: step 3 at 3000, the wrap at 9000 plays step 0 there.
  Scene s;
  s.host = HostPosition{2.5 / 4.0, 120.0, BeatRange{0.0, 1.0}};
  s.set_row(0, rSD, {3});
  s.set_row(0, rBD, {0});
  s.set_row(0, rLT, {4});
  EXPECT_EQ(s.play(12000), 0) << "the block ends at step 0.5 of the loop";
  EXPECT_EQ(s.struck_at(SD), 3000u);
  EXPECT_EQ(s.struck_at(BD), 9000u);
  EXPECT_EQ(s.struck_at(LT), std::nullopt) << "step 4 lies past the loop end";
}

TEST(StepStage, ALoopStartOffTheGridResumesAtTheFirstStepInsideTheLoop) {
  // At the wrap the sequencer goes on from the first whole step at or after
  // the loop start, at its own sample; the step before the start is never
  // played, neither at the wrap nor early.
  const struct {
    const char* name;
    double from_beats;
    BeatRange loop;
    Row before, first;            // rows lit on the step before the start and the first inside
    int before_step, first_step;  // their pattern steps
    uint32_t first_at;            // the first step's sample after the wrap
  } cases[] = {
      // Beats 0.3 to 1.3 are steps 1.2 to 5.2; from step 4 the wrap falls at
      // sample 7200 and step 2 at 4800 samples after it.
      {"loop 0.3 to 1.3 beats", 1.0, BeatRange{0.3, 1.3}, rBD, rSD, 1, 2, 12000},
      // A loop start that reads a hair below step 16, as one converted from
      // seconds does: step 16 (pattern step 0) follows the wrap at once.
      {"loop start at 15.999999999 steps", 4.75, BeatRange{15.999999999 / 4.0, 19.999999999 / 4.0},
       rBD, rSD, 15, 0, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.host = HostPosition{c.from_beats, 120.0, c.loop};
    s.set_row(0, c.before, {c.before_step});
    s.set_row(0, c.first, {c.first_step});
    s.play(c.first_at + 500);
    EXPECT_EQ(s.struck_at(BD), std::nullopt) << "the step before the loop start";
    EXPECT_EQ(s.struck_at(SD), c.first_at);
  }
}

TEST(StepStage, LoopEndOnTheBlockEndDoesNotWrap) {
  Scene s;
  s.host = HostPosition{0.75, 120.0, BeatRange{0.0, 1.0}};  // steps 3..4 exactly
  s.set_row(0, rBD, {0});
  s.set_row(0, rSD, {3});
  EXPECT_EQ(s.play(6000), 3);
  EXPECT_EQ(s.struck_at(SD), 0u);
  EXPECT_EQ(s.struck_at(BD), std::nullopt);
}

TEST(StepStage, OneStepLoopRetriggersItsStepAtEveryWrap) {
  Scene s;
  s.set_row(0, rBD, {0});
  s.host = HostPosition{0.0, 120.0, BeatRange{0.0, 0.25}};
  s.play(4800);  // steps 0 to 0.8, no wrap
  EXPECT_EQ(s.struck_at(BD), 0u);
  EXPECT_EQ(s.engine.clock.last_step, 0);
  s.host = HostPosition{0.2, 120.0, BeatRange{0.0, 0.25}};
  s.play(6000);  // 0.8 to 1.8: wraps at 1200 back to step 0
  EXPECT_EQ(s.struck_at(BD), 1200u) << "the wrap clears the last step";
}

TEST(StepStage, HostStayingOnTheLastStepDoesNotRetriggerIt) {
  Scene s;
  s.set_row(0, rBD, {0, 1});
  s.host = HostPosition{0.0, 120.0, std::nullopt};
  s.play(100);
  EXPECT_EQ(s.struck_at(BD), 0u);
  s.play(100);  // the host reports step 0 again
  EXPECT_EQ(s.struck_at(BD), std::nullopt);
  s.host = HostPosition{0.25, 120.0, std::nullopt};
  s.play(100);
  EXPECT_EQ(s.struck_at(BD), 0u);
}

TEST(StepStage, ClockTableDecidesWhereThePatternStarts) {
  Scene s;
  s.set_row(0, rBD, {0});
  s.set_row(0, rSD, {5});
  s.snapshot.run = true;
  s.play(6000 * 5 + 10);  // internal: steps 0..5
  EXPECT_EQ(s.struck_at(SD), 30000u);

  s.host = HostPosition{2.0, 120.0, std::nullopt};  // host takes over at step 8
  EXPECT_EQ(s.play(10), 8);
  EXPECT_FALSE(s.engine.clock.internal_running);

  s.host.reset();  // host stops while run is on: the internal clock restarts
  EXPECT_EQ(s.play(10), 0);
  EXPECT_EQ(s.struck_at(BD), 0u);

  s.snapshot.run = false;  // stopped: nothing is scanned
  EXPECT_EQ(s.play(10), -1);
  EXPECT_EQ(s.engine.clock.last_step, kNoStep);

  s.snapshot.run = true;  // on again: step 0 again
  s.play(10);
  EXPECT_EQ(s.struck_at(BD), 0u);
}

TEST(StepStage, EmptyBlockKeepsTheClockAndReportsTheStepBefore) {
  Scene s;
  s.snapshot.run = true;
  s.play(6000 * 3 + 3000);
  const double before = s.engine.clock.steps;
  EXPECT_EQ(s.play(0), 3);  // position clock_steps - increment = 3.4998
  EXPECT_EQ(s.engine.clock.steps, before);
  s.snapshot.run = false;
  EXPECT_EQ(s.play(0), -1);
}

TEST(StepStage, OneSampleBlockPlaysAStepInItsLastHalfSample) {
  // Step 1 lies 0.6 sample after the block's only sample: it is played
  // there, since a step in the block's last half sample falls on the last one.
  Scene s;
  s.set_row(0, rBD, {1});
  s.host = HostPosition{(1.0 - 0.6 / 6000.0) / 4.0, 120.0, std::nullopt};
  s.play(1);
  EXPECT_EQ(s.struck_at(BD), 0u);
}

struct VariationCase {
  uint8_t variation;
  double beats;
  uint8_t slot;  // BD for pattern A, SD for pattern B
};

TEST(StepStage, VariationPicksThePatternByBar) {
  const VariationCase cases[] = {
      {0, 0.0, BD}, {0, 4.0, BD}, {2, 0.0, SD},  {2, 4.0, SD},   {1, 0.0, BD},
      {1, 4.0, SD}, {1, 8.0, BD}, {1, 12.0, SD}, {1, 15.75, SD}, {1, 16.0, BD},
  };
  for (const VariationCase& c : cases) {
    Scene s;
    s.snapshot.variation = c.variation;
    s.pattern[rBD] = 0xffff;       // pattern A
    s.pattern[12 + rSD] = 0xffff;  // pattern B
    s.host = HostPosition{c.beats, 120.0, std::nullopt};
    s.play(10);
    EXPECT_EQ(s.sounding(), std::vector<uint8_t>{c.slot})
        << "variation " << int{c.variation} << " at beat " << c.beats;
  }
}

TEST(StepStage, VariationAbAlternatesBarsOnTheInternalClock) {
  Scene s;
  s.snapshot.run = true;
  s.snapshot.tempo_bpm = 120.0f;  // exactly one step per 6000-sample block
  s.snapshot.variation = 1;
  s.pattern[rBD] = 0xffff;
  s.pattern[12 + rSD] = 0xffff;
  for (int step = 0; step < 48; ++step) {
    s.play(6000);
    const bool bar_b = (step / 16) % 2 == 1;
    EXPECT_EQ(s.struck_at(bar_b ? SD : BD), 0u) << "step " << step;
    EXPECT_EQ(s.struck_at(bar_b ? BD : SD), std::nullopt) << "step " << step;
  }
}

TEST(StepStage, AccentRaisesEveryInstrumentOfItsStep) {
  Scene s;
  s.snapshot.accent = 0.5f;
  s.snapshot.knobs[0].level = 0.8f;
  s.snapshot.knobs[1].level = 0.6f;
  s.set_row(0, rAC, {0, 2});
  s.set_row(0, rBD, {0, 1});
  s.set_row(0, rSD, {0});
  s.host = HostPosition{0.0, 120.0, std::nullopt};
  s.play(10);
  EXPECT_EQ(s.engine.voices[BD].level, 0.8f * 0.8f * 1.5f);
  EXPECT_EQ(s.engine.voices[SD].level, 0.6f * 0.6f * 1.5f);
  s.host = HostPosition{0.25, 120.0, std::nullopt};
  s.play(10);
  EXPECT_EQ(s.engine.voices[BD].level, 0.8f * 0.8f) << "step 1 is not accented";

  Scene lone;  // an accent without an instrument plays nothing
  lone.set_row(0, rAC, {0});
  lone.host = HostPosition{0.0, 120.0, std::nullopt};
  lone.play(10);
  EXPECT_TRUE(lone.sounding().empty());
}

TEST(StepStage, AltSwitchPlaysTheAlternateWithTheRowKnobs) {
  const std::pair<Row, std::pair<Slot, Slot>> rows[] = {
      {rLT, {LT, LC}}, {rMT, {MT, MC}}, {rHT, {HT, HC}}, {rRS, {RS, CL}}, {rCP, {CP, MA}}};
  for (const auto& [row, slots] : rows) {
    for (bool alt : {false, true}) {
      Scene s;
      s.snapshot.alt[row - 1] = alt;
      s.snapshot.knobs[row - 1].level = 0.7f;
      s.set_row(0, row, {0});
      s.host = HostPosition{0.0, 120.0, std::nullopt};
      s.play(10);
      const uint8_t slot = alt ? slots.second : slots.first;
      ASSERT_EQ(s.sounding(), std::vector<uint8_t>{slot}) << "row " << int{row} << " alt " << alt;
      EXPECT_EQ(s.engine.voices[slot].level, 0.7f * 0.7f);
    }
  }
}

TEST(StepStage, ClosedHatChokesTheOpenHatOfTheSameStep) {
  const float choke_coef = time_coef(0.005f, 48000.0f);
  for (float ch_level : {0.8f, 0.0f}) {
    Scene s;
    s.snapshot.knobs[10].level = ch_level;
    s.set_row(0, rOH, {0});
    s.set_row(0, rCH, {0});
    s.host = HostPosition{0.0, 120.0, std::nullopt};
    s.play(10);
    const DrumVoice& oh = s.engine.voices[OH];
    ASSERT_TRUE(oh.is_active());
    if (ch_level > 0.0f) {
      EXPECT_EQ(oh.env_a.target, 0.0f);
      EXPECT_EQ(oh.env_a.coef, choke_coef);
      EXPECT_EQ(s.struck_at(CH), 0u);
    } else {
      EXPECT_NE(oh.env_a.coef, choke_coef) << "a silent closed hat chokes nothing";
      EXPECT_FALSE(s.engine.voices[CH].is_active());
    }
  }
}

TEST(StepStage, AbsurdHostInputDoesNotStallTheBlock) {
  const HostPosition cases[] = {
      {0.0, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), 120.0, std::nullopt},
      {0.0, std::numeric_limits<double>::infinity(), std::nullopt},
      {1e300, 120.0, std::nullopt},
      {1e18, 1e12, std::nullopt},
      {0.0, 1e300, BeatRange{-1e300, 1.0}},
  };
  for (const HostPosition& h : cases) {
    Scene s;
    s.pattern[rBD] = 0xffff;
    s.host = h;
    s.play(512);
    for (float x : s.out) ASSERT_TRUE(x >= -1.0f && x <= 1.0f);
  }
}

// At a host tempo of a trillion beats per minute every sample has a million
// steps due; a block still visits no more step positions than it has samples
// (plus one), so a small block costs a small amount of work.
TEST(StepStage, StepsVisitedAreBoundedByTheBlockLength) {
  for (const uint32_t n : {1u, 2u, 16u, 512u}) {
    Scene s;
    s.pattern[rBD] = 0xffff;
    s.host = HostPosition{0.0, 1e12, std::nullopt};
    s.play(n);
    EXPECT_GE(s.engine.clock.last_step, 0) << n;
    EXPECT_LE(s.engine.clock.last_step, static_cast<int64_t>(n)) << n;
  }
}

}  // namespace
}  // namespace zumbak::testing
