#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voice_test_support.h"
#include "voices/dsp/noise.h"

namespace zumbak::testing {
namespace {

// Frequency of a voice's output from its upward zero crossings.
double measured_hz(const std::vector<float>& s, double rate) {
  int first = -1;
  int last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++crossings;
    }
  }
  return (crossings - 1) * rate / (last - first);
}

// A tom starts 8 % sharp and glides toward its pitch with a 60 ms time
// constant; a conga holds its pitch. Tuning moves it by 2^((tuning - 0.5) x 0.4).
TEST(TomsAndCongas, PitchGlideAndTuning) {
  DrumVoice tom = fresh_voice(VoiceKind::LT);
  tom.trigger(kMiddleKnobs, 1.0f);
  EXPECT_FLOAT_EQ(tom.pitch_hz, 102.6f);
  EXPECT_FLOAT_EQ(tom.pitch_target_hz, 95.0f);
  for (int i = 0; i < 2880; ++i) tom.next_sample();
  EXPECT_NEAR(tom.pitch_hz, 95.0f + 7.6f / std::exp(1.0f), 0.02f);

  const struct {
    VoiceKind kind;
    float tuning;
    double hz;
  } congas[] = {{VoiceKind::LC, 0.5f, 185.0},
                {VoiceKind::LC, 1.0f, 185.0 * std::pow(2.0, 0.2)},
                {VoiceKind::MC, 0.0f, 260.0 * std::pow(2.0, -0.2)},
                {VoiceKind::HC, 0.5f, 350.0}};
  for (const auto& c : congas) {
    DrumVoice conga = fresh_voice(c.kind);
    conga.trigger({1.0f, 0.5f, 0.5f, 0.5f, c.tuning}, 1.0f);
    EXPECT_EQ(conga.pitch_hz, conga.pitch_target_hz);
    const std::vector<float> out = render_to_end(conga);
    EXPECT_NEAR(measured_hz(out, 48000.0), c.hz, 0.05)
        << voice_code(c.kind) << " tuning " << c.tuning;
    EXPECT_EQ(conga.pitch_hz, static_cast<float>(conga.pitch_target_hz));
  }
  EXPECT_NEAR(185.0 * std::pow(2.0, 0.2), 212.5, 0.05);
}

TEST(Claves, PlaysItsFixedPitch) {
  DrumVoice claves = fresh_voice(VoiceKind::CL, 44100.0f);
  claves.trigger(kMiddleKnobs, 1.0f);
  EXPECT_NEAR(measured_hz(render_to_end(claves), 44100.0), 2500.0, 0.5);
}

// The clap's strike envelope restarts at 1.1 x L at 10, 20 and 30 ms (480,
// 960 and 1440 at 48 kHz). The tail rises to 0.2 x L x 1439 / 1440 at 1439,
// is exactly 0.2 x L at 1440 and falls from there with 40 ms.
TEST(HandClap, StrikesAndTail) {
  DrumVoice clap = fresh_voice(VoiceKind::CP);
  clap.trigger({1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.5f);
  const float L = 1.5f;
  std::vector<uint32_t> restarts;
  float last = clap.env_a.value;
  for (uint32_t p = 0; p < 2000; ++p) {
    clap.next_sample();
    if (clap.env_a.value > last) restarts.push_back(p);
    last = clap.env_a.value;
    if (p < 1440) {
      EXPECT_EQ(clap.env_b.value, 0.0f) << p;  // the tail envelope waits
    } else if (p == 1440) {
      const float coef = time_coef(0.04f, 48000.0f);
      EXPECT_FLOAT_EQ(clap.env_b.value, 0.2f * L * (1.0f - coef));
    }
  }
  EXPECT_EQ(restarts, (std::vector<uint32_t>{480, 960, 1440}));

  // The tail's ramp shows in the samples: with the strikes cut short (a
  // strike gain only on its own sample), each sample is tail x filtered
  // noise, and the filtered noise can be followed beside the voice.
  DrumVoice quiet = fresh_voice(VoiceKind::CP);
  Noise noise{quiet.noise_state};
  Biquad band;
  band.design(FilterType::BandPass, 1000.0f, 1.2f, 48000.0f);
  quiet.trigger(kMiddleKnobs, 1.0f);
  quiet.env_a.coef = 1.0f;
  for (uint32_t p = 0; p <= 1440; ++p) {
    const float y = band.process(noise.next());
    const float s = quiet.next_sample();
    if (p == 720) {
      EXPECT_FLOAT_EQ(s, 0.1f * y);
    } else if (p == 1439) {
      EXPECT_FLOAT_EQ(s, 0.2f * 1439.0f / 1440.0f * y);
    } else if (p == 1440) {
      EXPECT_FLOAT_EQ(s, (0.2f + 1.1f) * y);
    }
  }
}

// A second trigger within 30 ms restarts all four strikes and the tail.
TEST(HandClap, RetriggerRestartsStrikesAndTail) {
  DrumVoice clap = fresh_voice(VoiceKind::CP);
  clap.trigger(kMiddleKnobs, 1.0f);
  for (int i = 0; i < 700; ++i) clap.next_sample();
  clap.trigger(kMiddleKnobs, 1.0f);
  std::vector<uint32_t> restarts;
  float last = clap.env_a.value;
  for (uint32_t p = 0; p < 2000; ++p) {
    clap.next_sample();
    if (clap.env_a.value > last) restarts.push_back(p);
    last = clap.env_a.value;
  }
  EXPECT_EQ(restarts, (std::vector<uint32_t>{480, 960, 1440}));
}

// At snappy 0 the snare's noise is silent, but its generator and filter still
// run every sample: the voice ends in the same noise state as at snappy 1.
TEST(SnareDrum, NoiseRunsEvenWhenSilent) {
  DrumVoice dry = fresh_voice(VoiceKind::SD);
  DrumVoice wet = fresh_voice(VoiceKind::SD);
  dry.trigger({1.0f, 0.5f, 0.5f, 0.0f, 0.5f}, 1.0f);
  wet.trigger({1.0f, 0.5f, 0.5f, 1.0f, 0.5f}, 1.0f);
  EXPECT_EQ(dry.next_sample(), 0.0f);  // sines at phase 0, no noise
  EXPECT_NE(wet.next_sample(), 0.0f);
  const std::vector<float> a = render_to_end(dry);
  const std::vector<float> b = render_to_end(wet);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_EQ(dry.noise_state, wet.noise_state);
  EXPECT_EQ(dry.filter_1.x1, wet.filter_1.x1);
  EXPECT_NE(a, b);
}

// The bass drum's click is noise for its first 10 ms only: after that the
// generator stands still.
TEST(BassDrum, ClickLastsTenMilliseconds) {
  DrumVoice bd = fresh_voice(VoiceKind::BD);
  const uint32_t seed = bd.noise_state;
  bd.trigger(kMiddleKnobs, 1.0f);
  Noise expected{seed};
  for (int i = 0; i < 480; ++i) expected.step();
  for (int i = 0; i < 480; ++i) bd.next_sample();
  EXPECT_EQ(bd.noise_state, expected.state);
  render_to_end(bd);
  EXPECT_EQ(bd.noise_state, expected.state);
  EXPECT_EQ(bd.position, 38400u);
}

// Filters follow the sample rate: at 16 kHz the bass drum's click low-pass
// (tone 1, 8000 Hz) and the hi-hats' 10 kHz band-pass run at 7840 Hz, while
// the 7000 Hz high-pass keeps its setting.
TEST(Filters, LimitedAtLowSampleRates) {
  auto design = [](FilterType type, float hz, float q) {
    Biquad b;
    b.design(type, hz, q, 16000.0f);
    return b;
  };
  DrumVoice bd = fresh_voice(VoiceKind::BD, 16000.0f);
  bd.trigger({1.0f, 1.0f, 0.5f, 0.5f, 0.5f}, 1.0f);
  EXPECT_EQ(bd.filter_1.b0, design(FilterType::LowPass, 7840.0f, 0.0f).b0);
  DrumVoice ch = fresh_voice(VoiceKind::CH, 16000.0f);
  ch.trigger(kMiddleKnobs, 1.0f);
  EXPECT_EQ(ch.filter_1.b0, design(FilterType::BandPass, 7840.0f, 1.0f).b0);
  EXPECT_EQ(ch.filter_2.b0, design(FilterType::HighPass, 7000.0f, 0.0f).b0);
  DrumVoice bd48 = fresh_voice(VoiceKind::BD, 48000.0f);
  bd48.trigger({1.0f, 1.0f, 0.5f, 0.5f, 0.5f}, 1.0f);
  Biquad at_8k;
  at_8k.design(FilterType::LowPass, 8000.0f, 0.0f, 48000.0f);
  EXPECT_EQ(bd48.filter_1.b0, at_8k.b0);
}

// The metallic voices draw fresh random phases at each trigger from their own
// generator: two hits differ, and the same state before a hit gives the same hit.
TEST(Metallic, RandomPhasesFromTheVoicesOwnGenerator) {
  for (VoiceKind kind : {VoiceKind::CB, VoiceKind::CY, VoiceKind::OH, VoiceKind::CH}) {
    DrumVoice voice = fresh_voice(kind);
    const uint32_t seed = voice.noise_state;
    voice.trigger(kMiddleKnobs, 1.0f);
    Noise six{seed};
    for (int i = 0; i < 6; ++i) six.step();
    EXPECT_EQ(voice.noise_state, six.state)
        << voice_code(kind);  // six draws, even for the cow bell
    for (float p : voice.phase) {
      EXPECT_GE(p, 0.0f);
      EXPECT_LE(p, 1.0f);
    }
    DrumVoice twin = voice;
    voice.trigger(kMiddleKnobs, 1.0f);
    twin.trigger(kMiddleKnobs, 1.0f);
    DrumVoice first = fresh_voice(kind);
    first.trigger(kMiddleKnobs, 1.0f);
    EXPECT_NE(voice.phase, first.phase);
    const std::vector<float> second_hit = render_to_end(voice);
    EXPECT_EQ(second_hit, render_to_end(twin)) << voice_code(kind);
    EXPECT_NE(second_hit, render_to_end(first)) << voice_code(kind);
  }
}

// The metallic voices fade in over 1 ms: the envelope-free bank signal grows
// over the first 48 samples at 48 kHz.
TEST(Metallic, OneMillisecondFadeIn) {
  DrumVoice hat = fresh_voice(VoiceKind::CH);
  hat.trigger(kMiddleKnobs, 1.0f);
  hat.env_a = {1.0f, 1.0f, 0.0f};  // hold the gain at 1
  float early = 0.0f;
  float later = 0.0f;
  std::vector<float> out = render_to_end(hat);
  for (int i = 0; i < 12; ++i) early = std::max(early, std::abs(out[i]));
  for (int i = 48; i < 480; ++i) later = std::max(later, std::abs(out[i]));
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_LT(early, 0.5f * later);
}

}  // namespace
}  // namespace zumbak::testing
