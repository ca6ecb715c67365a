#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

// Fixed renders of every voice, hashed (FNV-1a over the sample bits). The
// stored values pin every sample: a change that moves one sample, for speed
// or by accident, fails here. Update the table only for a deliberate change
// of sound.
uint64_t fnv1a(uint64_t hash, float sample) {
  uint32_t bits;
  std::memcpy(&bits, &sample, sizeof bits);
  for (int i = 0; i < 4; ++i) {
    hash ^= (bits >> (8 * i)) & 0xffu;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Three hits (plain, accented with other knobs, and a retrigger before the
// end), a choke between them, rendered in uneven blocks.
uint64_t render_hash(VoiceKind kind, float rate) {
  DrumVoice voice = fresh_voice(kind, rate);
  uint64_t hash = 0xcbf29ce484222325ull;
  std::vector<float> block(700);
  const struct {
    VoiceKnobs knobs;
    float accent;
    uint32_t blocks;
  } hits[] = {{{1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f, 300},
              {{0.8f, 0.9f, 0.1f, 0.2f, 1.0f}, 1.6f, 4},
              {{0.6f, 0.1f, 0.9f, 1.0f, 0.0f}, 2.0f, 300}};
  uint32_t size = 1;
  for (const auto& hit : hits) {
    voice.trigger(hit.knobs, hit.accent);
    for (uint32_t b = 0; b < hit.blocks; ++b) {
      if (b == 2) voice.choke(0.02f);
      size = size * 7 % 701;
      std::fill(block.begin(), block.begin() + size, 0.0f);
      voice.render_add(block.data(), size);
      for (uint32_t i = 0; i < size; ++i) hash = fnv1a(hash, block[i]);
    }
  }
  return hash;
}

struct Expected {
  VoiceKind kind;
  uint64_t at_48k;
  uint64_t at_44k1;
  uint64_t at_96k;
};

const Expected kExpected[] = {
#include "render_hashes.inc"
};

TEST(RenderHash, EveryVoiceRendersTheStoredSamples) {
  ASSERT_EQ(std::size(kExpected), kVoiceCount);
  for (const Expected& e : kExpected) {
    const uint64_t got[3] = {render_hash(e.kind, 48000.0f), render_hash(e.kind, 44100.0f),
                             render_hash(e.kind, 96000.0f)};
    EXPECT_EQ(got[0], e.at_48k) << voice_code(e.kind) << " at 48 kHz";
    EXPECT_EQ(got[1], e.at_44k1) << voice_code(e.kind) << " at 44.1 kHz";
    EXPECT_EQ(got[2], e.at_96k) << voice_code(e.kind) << " at 96 kHz";
    if (got[0] != e.at_48k || got[1] != e.at_44k1 || got[2] != e.at_96k)
      std::printf("    {VoiceKind::%s, 0x%016llxull, 0x%016llxull, 0x%016llxull},\n",
                  voice_code(e.kind), static_cast<unsigned long long>(got[0]),
                  static_cast<unsigned long long>(got[1]), static_cast<unsigned long long>(got[2]));
  }
}

}  // namespace
}  // namespace zumbak::testing
