#include <gtest/gtest.h>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

// A voice whose envelopes all head for 0 and are below 0.000001 ends after
// the first sample past samples(0.04): at 48 kHz that is position 1921, so
// 1922 samples in all (1766 at 44.1 kHz), whatever its length. Level 0.0003 gives L = 9e-8,
// below the threshold from the start for every kind.
TEST(Completion, QuietVoicesEndJustAfterFortyMilliseconds) {
  for (VoiceKind kind : all_kinds()) {
    for (const auto& [rate, expected] : {std::pair{48000.0f, 1922u}, std::pair{44100.0f, 1766u}}) {
      DrumVoice voice = fresh_voice(kind, rate);
      voice.trigger({0.0003f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
      ASSERT_GT(voice.length, expected) << voice_code(kind);
      EXPECT_EQ(render_to_end(voice).size(), expected) << voice_code(kind) << " at " << rate;
      EXPECT_EQ(voice.length, 0u);
      EXPECT_EQ(voice.position, expected);
    }
  }
}

// The test asks for a target of exactly 0: a quiet voice whose envelope
// still heads somewhere (as the cow bell's does for its first 15 ms) goes on.
TEST(Completion, NonZeroTargetKeepsTheVoiceGoing) {
  DrumVoice voice = fresh_voice(VoiceKind::CB);
  voice.trigger({0.0003f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
  EXPECT_NE(voice.env_a.target, 0.0f);
  for (int i = 0; i < 720; ++i) voice.next_sample();
  // From 15 ms the segment heads for 0 with a 70 ms time constant.
  voice.next_sample();
  EXPECT_EQ(voice.env_a.target, 0.0f);
  EXPECT_FLOAT_EQ(voice.env_a.coef, time_coef(0.07f, 48000.0f));
  voice.env_a.target = 1e-9f;
  for (int i = 0; i < 2000; ++i) voice.next_sample();
  EXPECT_TRUE(voice.is_active());
  EXPECT_LT(voice.env_a.value, 0.000001f);
  voice.env_a.target = 0.0f;
  voice.next_sample();
  EXPECT_FALSE(voice.is_active());
}

// A loud voice is not ended by the completion test; a voice triggered again
// before its end starts over from position 0.
TEST(Completion, RetriggerStartsOver) {
  DrumVoice voice = fresh_voice(VoiceKind::LT);
  voice.trigger(kMiddleKnobs, 1.0f);
  for (int i = 0; i < 10000; ++i) voice.next_sample();
  voice.trigger(kMiddleKnobs, 1.0f);
  EXPECT_EQ(voice.position, 0u);
  EXPECT_EQ(voice.next_sample(), 0.0f);
  EXPECT_EQ(render_to_end(voice).size(), 30719u);
}

}  // namespace
}  // namespace zumbak::testing
