#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

// One scripted performance: a hit at 0, a choke at 1000 (a no-op for every
// voice but the one that fades), an accented retrigger at 3000, and samples
// well past the end.
struct Event {
  uint32_t at;
  enum { Hit, Choke } what;
};
constexpr Event kScript[] = {{0, Event::Hit}, {1000, Event::Choke}, {3000, Event::Hit}};

void apply(DrumVoice& voice, const Event& e) {
  if (e.what == Event::Hit)
    voice.trigger({0.9f, 0.3f, 0.6f, 0.8f, 0.2f}, e.at == 0 ? 1.0f : 1.7f);
  else if (voice.kind == VoiceKind::OH)
    voice.choke(0.005f);
}

uint32_t script_length(VoiceKind kind, float rate) {
  DrumVoice probe = fresh_voice(kind, rate);
  probe.trigger({0.9f, 0.3f, 0.6f, 0.8f, 0.2f}, 1.0f);
  return 3000 + probe.length + 777;
}

// A starting buffer that is not zero, so the test sees that samples are added.
std::vector<float> bed(uint32_t n) {
  std::vector<float> acc(n);
  for (uint32_t i = 0; i < n; ++i) acc[i] = 0.25f * std::sin(0.01f * static_cast<float>(i));
  return acc;
}

std::vector<float> by_next_sample(DrumVoice& voice, uint32_t n) {
  std::vector<float> acc = bed(n);
  std::size_t next_event = 0;
  for (uint32_t i = 0; i < n; ++i) {
    while (next_event < std::size(kScript) && kScript[next_event].at == i)
      apply(voice, kScript[next_event++]);
    acc[i] += voice.next_sample();
  }
  return acc;
}

std::vector<float> by_blocks(DrumVoice& voice, uint32_t n, uint32_t block) {
  std::vector<float> acc = bed(n);
  std::size_t next_event = 0;
  for (uint32_t i = 0; i < n;) {
    while (next_event < std::size(kScript) && kScript[next_event].at == i)
      apply(voice, kScript[next_event++]);
    uint32_t chunk = std::min(block, n - i);
    if (next_event < std::size(kScript)) chunk = std::min(chunk, kScript[next_event].at - i);
    voice.render_add(acc.data() + i, chunk);
    i += chunk;
  }
  return acc;
}

TEST(RenderAdd, BitIdenticalToNextSampleForEveryKindAndBlockSize) {
  const uint32_t blocks[] = {1, 2, 7, 32, 64, 511, 512, 4096, 100000};
  for (float rate : {48000.0f, 44100.0f}) {
    for (VoiceKind kind : all_kinds()) {
      const uint32_t n = script_length(kind, rate);
      DrumVoice reference_voice = fresh_voice(kind, rate);
      const std::vector<float> reference = by_next_sample(reference_voice, n);
      for (uint32_t block : blocks) {
        DrumVoice voice = fresh_voice(kind, rate);
        const std::vector<float> got = by_blocks(voice, n, block);
        uint32_t first_difference = n;
        for (uint32_t i = 0; i < n && first_difference == n; ++i)
          if (!same_bits(got[i], reference[i])) first_difference = i;
        EXPECT_EQ(first_difference, n) << voice_code(kind) << " block " << block << " at " << rate;
        EXPECT_TRUE(same_record(voice, reference_voice)) << voice_code(kind) << " block " << block;
      }
    }
  }
}

// Past the end of the voice nothing is added, not even a zero that would
// turn -0 into +0 or touch a NaN.
TEST(RenderAdd, AddsNothingPastTheEnd) {
  for (VoiceKind kind : all_kinds()) {
    DrumVoice voice = fresh_voice(kind);
    voice.trigger(kMiddleKnobs, 1.0f);
    const uint32_t length = voice.length;
    std::vector<float> acc(length + 64, -0.0f);
    acc[length + 5] = NAN;
    voice.render_add(acc.data(), length + 64);
    EXPECT_FALSE(voice.is_active());
    for (uint32_t i = length; i < length + 64; ++i) {
      if (i == length + 5) {
        EXPECT_TRUE(std::isnan(acc[i]));
      } else {
        EXPECT_TRUE(same_bits(acc[i], -0.0f)) << voice_code(kind) << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace zumbak::testing
