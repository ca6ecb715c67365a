#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

// A trigger whose effective level is not above 0 leaves a sounding voice
// exactly as it was: its next samples are what they would have been.
TEST(Trigger, SilentTriggerChangesNothing) {
  const struct {
    float level;
    float accent;
  } silent[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.8f, -1.0f}, {NAN, 1.0f}};
  for (VoiceKind kind : all_kinds()) {
    for (const auto& s : silent) {
      DrumVoice voice = fresh_voice(kind);
      voice.trigger(kMiddleKnobs, 1.0f);
      for (int i = 0; i < 300; ++i) voice.next_sample();
      DrumVoice untouched = voice;
      voice.trigger({s.level, 0.1f, 0.9f, 0.2f, 0.7f}, s.accent);
      EXPECT_TRUE(same_record(voice, untouched)) << voice_code(kind) << " level " << s.level;
      EXPECT_EQ(render_to_end(voice), render_to_end(untouched)) << voice_code(kind);
    }
    DrumVoice idle = fresh_voice(kind);
    const DrumVoice before = idle;
    idle.trigger({0.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 2.0f);
    EXPECT_TRUE(same_record(idle, before));
    EXPECT_FALSE(idle.is_active());
  }
}

// The open hi-hat at level 1, decay 0.5, choked 100 ms in: from there its
// gain falls by e every 5 ms, and the voice ends about 67 ms later, when the
// gain drops below 0.000001 (3 x e^(-100/70) x e^(-t/5 ms) = 1e-6).
TEST(Choke, OpenHiHatDiesAwayFromWhereItIs) {
  DrumVoice voice = fresh_voice(VoiceKind::OH);
  voice.trigger(kMiddleKnobs, 1.0f);
  for (int i = 0; i < 4800; ++i) voice.next_sample();
  const float at_choke = voice.env_a.value;
  EXPECT_NEAR(at_choke, 3.0f * std::exp(-100.0f / 70.0f), 0.01f);
  voice.choke(0.005f);
  EXPECT_EQ(voice.env_a.value, at_choke);  // no jump, no click
  for (int i = 0; i < 240; ++i) voice.next_sample();
  EXPECT_NEAR(voice.env_a.value / at_choke, std::exp(-1.0f), 0.002f);
  const std::size_t rest = render_to_end(voice).size() + 240;
  const double expected = 0.005 * std::log(at_choke / 1e-6) * 48000.0;
  EXPECT_NEAR(static_cast<double>(rest), expected, 2.0);
  EXPECT_NEAR(static_cast<double>(rest) / 48.0, 67.4, 1.0);  // milliseconds
  EXPECT_LT(voice.position, voice.sample_rate);              // well before its 0.56 s length
}

// The completion test still waits 40 ms after the trigger, even when the
// choke comes at once.
TEST(Choke, NeverEndsTheVoiceInItsFirstFortyMilliseconds) {
  DrumVoice voice = fresh_voice(VoiceKind::OH);
  voice.trigger(kMiddleKnobs, 1.0f);
  voice.choke(0.00001f);
  EXPECT_EQ(render_to_end(voice).size(), 1922u);
}

// A choke on an idle open hi-hat has no audible effect: its next trigger sets
// the envelope afresh.
TEST(Choke, IdleVoiceIsUnaffected) {
  DrumVoice choked = fresh_voice(VoiceKind::OH);
  DrumVoice plain = fresh_voice(VoiceKind::OH);
  choked.choke(0.005f);
  EXPECT_FALSE(choked.is_active());
  EXPECT_EQ(choked.next_sample(), 0.0f);
  choked.trigger(kMiddleKnobs, 1.0f);
  plain.trigger(kMiddleKnobs, 1.0f);
  EXPECT_TRUE(same_record(choked, plain));
  EXPECT_EQ(render_to_end(choked), render_to_end(plain));
}

}  // namespace
}  // namespace zumbak::testing
