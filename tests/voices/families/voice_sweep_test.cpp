#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

// Knob settings to sweep: every corner of tone, decay, snappy and tuning at
// full level, the middle, and a few random points.
std::vector<VoiceKnobs> sweep_knobs() {
  std::vector<VoiceKnobs> knobs;
  for (int bits = 0; bits < 16; ++bits)
    knobs.push_back({1.0f, static_cast<float>(bits & 1), static_cast<float>((bits >> 1) & 1),
                     static_cast<float>((bits >> 2) & 1), static_cast<float>((bits >> 3) & 1)});
  knobs.push_back(kMiddleKnobs);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 6; ++i)
    knobs.push_back({unit(rng), unit(rng), unit(rng), unit(rng), unit(rng)});
  return knobs;
}

// Whatever the knobs, every voice gives finite, normal (or zero) samples of
// bounded size, at the accent gains the engine uses (1 to 2) and at sample
// rates from 16 kHz to 192 kHz.
TEST(VoiceSweep, NoNanDenormalOrRunawayOutput) {
  const std::vector<VoiceKnobs> knobs = sweep_knobs();
  std::vector<float> block(512);
  for (float rate : {48000.0f, 16000.0f, 192000.0f}) {
    for (VoiceKind kind : all_kinds()) {
      float peak = 0.0f;
      for (std::size_t k = 0; k < knobs.size(); ++k) {
        // Off the main rate only a few settings, to keep the sweep short.
        if (rate != 48000.0f && k % 4 != 0) continue;
        for (float accent : {1.0f, 2.0f}) {
          DrumVoice voice = fresh_voice(kind, rate);
          voice.trigger(knobs[k], accent);
          ASSERT_TRUE(voice.is_active());
          uint32_t bad = 0;
          while (voice.is_active()) {
            std::fill(block.begin(), block.end(), 0.0f);
            voice.render_add(block.data(), 512);
            for (float s : block) {
              if (!std::isfinite(s) || std::fpclassify(s) == FP_SUBNORMAL) ++bad;
              peak = std::max(peak, std::abs(s));
            }
          }
          ASSERT_EQ(bad, 0u) << voice_code(kind) << " knob set " << k << " accent " << accent
                             << " at " << rate;
          EXPECT_TRUE(std::isfinite(voice.env_a.value) && std::isfinite(voice.filter_1.y1));
        }
      }
      EXPECT_LT(peak, 12.0f) << voice_code(kind) << " at " << rate;
      EXPECT_GT(peak, 0.01f) << voice_code(kind) << " at " << rate;
    }
  }
}

}  // namespace
}  // namespace zumbak::testing
