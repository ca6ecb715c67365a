#include "voices/dsp/noise.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

TEST(Noise, OneXorshiftStepPerSampleScaledToMinusOneOne) {
  // Seed 1 XOR 0x9E3779B9 = 0x9E3779B8; one xorshift32 (13, 17, 5) step by
  // hand gives 0x51086638, and 0x51086638 x 2^-31 - 1 = -0x1.77bcdp-2.
  Noise noise{0x9E3779B8u};
  EXPECT_EQ(noise.next(), -0x1.77bcdp-2f);
  EXPECT_EQ(noise.state, 0x51086638u);

  // The extremes of the scale: state 2^31 gives 0, and a state near 2^32
  // rounds to 2^32 as a float, which gives 1 exactly.
  EXPECT_EQ(static_cast<float>(0x80000000u) * 0x1p-31f - 1.0f, 0.0f);
  Noise run{12345u};
  for (int i = 0; i < 100000; ++i) {
    const float x = run.next();
    ASSERT_GE(x, -1.0f);
    ASSERT_LE(x, 1.0f);
    ASSERT_NE(run.state, 0u);
    const float p = Noise{run.state}.next_phase();
    ASSERT_GE(p, 0.0f);
    ASSERT_LE(p, 1.0f);
  }
}

TEST(Noise, PoolSeedsAreSlotPlusOneXorGoldenRatio) {
  const auto voices = build_voices(48000.0f);
  std::set<uint32_t> seeds;
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    EXPECT_EQ(voices[i].noise_state, static_cast<uint32_t>(i + 1) ^ 0x9E3779B9u);
    EXPECT_EQ(voices[i].kind, static_cast<VoiceKind>(i));
    EXPECT_EQ(voices[i].sample_rate, 48000.0f);
    EXPECT_FALSE(voices[i].is_active());
    EXPECT_EQ(voices[i].position, 0u);
    EXPECT_EQ(voices[i].length, 0u);
    seeds.insert(voices[i].noise_state);
  }
  EXPECT_EQ(seeds.size(), kVoiceCount);
  EXPECT_EQ(voices[0].noise_state, 0x9E3779B8u);
  EXPECT_EQ(voices[1].noise_state, 0x9E3779BBu);
}

TEST(Noise, TwoFreshPoolsPlayTheSameAndATriggerNeverReseeds) {
  for (VoiceKind kind : {VoiceKind::SD, VoiceKind::CP, VoiceKind::MA, VoiceKind::OH}) {
    DrumVoice a = fresh_voice(kind);
    DrumVoice b = fresh_voice(kind);
    a.trigger(kMiddleKnobs, 1.0f);
    b.trigger(kMiddleKnobs, 1.0f);
    EXPECT_EQ(render_to_end(a), render_to_end(b)) << voice_code(kind);

    // The second hit continues the noise sequence, so it differs from the first.
    DrumVoice first = fresh_voice(kind);
    first.trigger(kMiddleKnobs, 1.0f);
    a.trigger(kMiddleKnobs, 1.0f);
    EXPECT_EQ(a.position, 0u);
    EXPECT_NE(a.noise_state, fresh_voice(kind).noise_state);
    EXPECT_NE(render_to_end(a), render_to_end(first)) << voice_code(kind);
  }
}

}  // namespace
}  // namespace zumbak::testing
