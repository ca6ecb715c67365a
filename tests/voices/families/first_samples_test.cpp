#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

// Expected first samples, worked out once from the recipes in single
// precision, one rounding per operation:
//  - voice 0's first noise value: one xorshift32 step of 0x9E3779B8 gives
//    0x51086638, so n0 = 0x51086638 x 2^-31 - 1 = -0x1.77bcdp-2;
//  - voice 1's: one step of 0x9E3779BB gives n1 = -0x1.77dfccp-2;
//  - b0 of the 2000 Hz low-pass at 48 kHz, (1 - cos w0) x 0.5 / a0 with
//    w0 = 2 pi x 2000 / 48000 and a0 = 1 + sin w0 / 2.1696284: 0x1.f2c5a4p-7;
//  - b0 of the 1800 Hz high-pass, (1 + cos w0) x 0.5 / a0: 0x1.c7e03ap-1.
// Bass drum: sin(2 pi x 0.25) x 0.4 + (b0 x n0) x 0.25 = 0x1.982b92p-2
// (0.39860371; in double precision 0.39860370676).
// Snare: the sines start at 0, so it is (b0 x n1) x 0.125 = -0x1.4eabfep-5.
TEST(FirstSamples, BassDrumAndSnareAfterBuildingThePool) {
  auto voices = build_voices(48000.0f);
  voices[0].trigger({1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
  voices[1].trigger({1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
  EXPECT_EQ(voices[0].next_sample(), 0x1.982b92p-2f);
  EXPECT_EQ(voices[1].next_sample(), -0x1.4eabfep-5f);
  EXPECT_EQ(voices[0].noise_state, 0x51086638u);
}

// The body of the bass drum starts at 0.4 x L, L = level^2 x accent gain; the
// click starts at 0.25 x L.
TEST(FirstSamples, BassDrumStartsAtItsPeakScaledByTheEffectiveLevel) {
  struct Case {
    float level;
    float accent;
    float body;
  };
  for (const Case& c : {Case{1.0f, 1.0f, 0.4f}, Case{1.0f, 1.5f, 0.6f}, Case{0.5f, 1.0f, 0.1f}}) {
    DrumVoice voice = fresh_voice(VoiceKind::BD);
    voice.trigger({c.level, 0.5f, 0.5f, 0.5f, 0.5f}, c.accent);
    EXPECT_FLOAT_EQ(voice.level, c.level * c.level * c.accent);
    EXPECT_FLOAT_EQ(voice.env_a.value, c.body);
    EXPECT_FLOAT_EQ(voice.env_b.value, c.body * 0.625f);
    // Take the click away: what is left of the first sample is the body alone.
    voice.env_b.value = 0.0f;
    EXPECT_FLOAT_EQ(voice.next_sample(), c.body);
  }
}

// Every sine voice starts at phase 0 (the bass drum at a quarter cycle), and
// the metallic voices fade in from 0: their first sample is exactly 0.
TEST(FirstSamples, PitchedAndMetallicVoicesStartAtZero) {
  for (VoiceKind kind :
       {VoiceKind::LT, VoiceKind::MT, VoiceKind::HT, VoiceKind::LC, VoiceKind::MC, VoiceKind::HC,
        VoiceKind::RS, VoiceKind::CL, VoiceKind::CB, VoiceKind::CY, VoiceKind::OH, VoiceKind::CH}) {
    DrumVoice voice = fresh_voice(kind);
    voice.trigger(kMiddleKnobs, 1.0f);
    EXPECT_EQ(voice.next_sample(), 0.0f) << voice_code(kind);
    // (A bank of squares sums to exactly 0 until an edge passes.)
    float loudest = 0.0f;
    for (int i = 0; i < 100; ++i) loudest = std::max(loudest, std::abs(voice.next_sample()));
    EXPECT_GT(loudest, 0.0f) << voice_code(kind);
  }
}

// Tone 0 puts 0.3 x L on the 238 Hz sine and 0.06 x L on the 476 Hz one; tone
// 1 the other way round; tone 0.5 gives 0.18 x L to both.
TEST(FirstSamples, SnareToneBalancesTheTwoSines) {
  struct Case {
    float tone;
    float low;
    float high;
  };
  for (const Case& c :
       {Case{0.0f, 0.3f, 0.06f}, Case{1.0f, 0.06f, 0.3f}, Case{0.5f, 0.18f, 0.18f}}) {
    DrumVoice voice = fresh_voice(VoiceKind::SD);
    voice.trigger({1.0f, c.tone, 0.5f, 0.0f, 0.5f}, 2.0f);
    EXPECT_FLOAT_EQ(voice.env_a.value, 2.0f * c.low) << c.tone;
    EXPECT_FLOAT_EQ(voice.env_b.value, 2.0f * c.high) << c.tone;
    EXPECT_EQ(voice.env_c.value, 0.0f);  // snappy 0
  }
}

}  // namespace
}  // namespace zumbak::testing
