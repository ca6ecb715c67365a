// The pool rendered in lanes against the voices rendered one by one: the same
// samples bit for bit, and every voice record left exactly as the plain
// rendering leaves it, whatever set of voices sounds and however the samples
// are cut into runs.

#include "voices/pool/pool_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zumbak::testing {
namespace {

struct Scene {
  const char* name;
  float rate;
  uint32_t voices;  // bit k: voice k is struck
  uint32_t run;     // samples per call
  uint32_t every;   // samples between strikes
};

constexpr Scene kScenes[] = {
    {"all_48k_512", 48000.0f, 0xFFFF, 512, 2400},
    {"all_44k_37", 44100.0f, 0xFFFF, 37, 1777},
    {"all_96k_1", 96000.0f, 0xFFFF, 1, 3001},
    {"toms_and_congas_22k_300", 22050.0f, 0x00FC, 300, 5000},
    {"noise_and_metal_48k_128", 48000.0f, 0xFC03, 128, 4100},
    {"sparse_48k_64", 48000.0f, 0x8421, 64, 9000},
    {"hats_and_bell_16k_33", 16000.0f, 0xD000, 33, 700},
    // Sines above half the rate: their phases take the long way round.
    {"all_2k_64", 2000.0f, 0xFFFF, 64, 700},
};

// Strikes the chosen voices as a sequencer would: the closed hi-hat chokes
// the open one first; knobs and accents vary with the strike.
void strike(std::array<DrumVoice, kVoiceCount>& pool, uint32_t voices, uint32_t count) {
  for (std::size_t k = 0; k < kVoiceCount; ++k) {
    if ((voices >> k & 1u) == 0) continue;
    const float turn = static_cast<float>((count + k) % 5) * 0.25f;
    if (static_cast<VoiceKind>(k) == VoiceKind::CH) pool[14].choke(0.005f);
    pool[k].trigger({0.6f + 0.1f * turn, turn, 1.0f - turn, 0.5f * turn, turn},
                    count % 3 == 0 ? 1.6f : 1.0f);
  }
}

bool same_bits(const void* a, const void* b, std::size_t n) {
  return std::memcmp(a, b, n) == 0;
}

class PoolRenderer : public ::testing::TestWithParam<Scene> {};

// Renders the scene both ways and compares every sample and voice record;
// `fixed` null computes the fixed sines, otherwise they come from it.
void check_scene(const Scene& scene, const FixedSines* fixed) {
  auto plain = build_voices(scene.rate);
  auto lanes = plain;
  auto scratch = std::make_unique<PoolScratch>();
  scratch->fixed_sines = fixed;
  const uint32_t total = 40000;
  std::vector<float> expected(total, 0.0f);
  std::vector<float> got(total, 0.0f);
  uint32_t strikes = 0;
  for (uint32_t at = 0; at < total;) {
    if (at % scene.every < scene.run || (scene.run > scene.every)) {
      strike(plain, scene.voices, strikes);
      strike(lanes, scene.voices, strikes);
      ++strikes;
    }
    const uint32_t n = std::min(scene.run, total - at);
    for (DrumVoice& v : plain)
      if (v.is_active()) v.render_add(expected.data() + at, n);
    render_pool(lanes, *scratch, got.data() + at, n);
    at += n;
    for (std::size_t k = 0; k < kVoiceCount; ++k)
      ASSERT_TRUE(same_bits(&plain[k], &lanes[k], sizeof(DrumVoice)))
          << "voice " << k << " after sample " << at;
  }
  for (uint32_t i = 0; i < total; ++i)
    ASSERT_TRUE(same_bits(&expected[i], &got[i], sizeof(float)))
        << "sample " << i << ": " << expected[i] << " against " << got[i];
}

TEST_P(PoolRenderer, GivesTheSamplesOfTheVoicesOneByOne) {
  {
    SCOPED_TRACE("fixed sines computed");
    check_scene(GetParam(), nullptr);
  }
  const FixedSines tables(GetParam().rate);
  SCOPED_TRACE("fixed sines from their tables");
  check_scene(GetParam(), &tables);
}

// The lanes keep a pool's voices from call to call; a scratch handed another
// pool, whose voices have seen as many strikes, must load that pool afresh.
TEST(PoolRendererLanes, FollowTheirPoolWhenTheScratchChangesHands) {
  auto first = build_voices(48000.0f);
  auto second = first;
  strike(first, 0xFFFF, 0);
  strike(second, 0xFFFF, 3);  // other knobs and accents, the same edit counts
  auto first_alone = first;
  auto second_alone = second;
  auto shared = std::make_unique<PoolScratch>();
  auto own_first = std::make_unique<PoolScratch>();
  auto own_second = std::make_unique<PoolScratch>();
  std::vector<float> got(64), expected(64);
  for (int turn = 0; turn < 40; ++turn) {
    auto& pool = turn % 2 == 0 ? first : second;
    auto& alone = turn % 2 == 0 ? first_alone : second_alone;
    std::fill(got.begin(), got.end(), 0.0f);
    std::fill(expected.begin(), expected.end(), 0.0f);
    render_pool(pool, *shared, got.data(), 64);
    render_pool(alone, turn % 2 == 0 ? *own_first : *own_second, expected.data(), 64);
    ASSERT_TRUE(same_bits(got.data(), expected.data(), 64 * sizeof(float))) << "turn " << turn;
  }
}

// A voice whose envelope lies below the completion test's threshold once
// the quiet time has passed: whether and where the test ends it depends on
// the envelope's target and coefficient, which the lanes read when they
// load it.
struct Envelopes {
  const char* name;
  Envelope env;
};

constexpr Envelopes kEnvelopes[] = {
    {"rising", {1e-7f, 1e-4f, 0.001f}},     // still below it, but not falling: the voice sounds on
    {"falling", {1e-7f, 0.0f, 0.001f}},     // settled: it ends at once
    {"overshooting", {4e-6f, 0.0f, 1.9f}},  // crossing 0 each sample, settling as it shrinks
    {"growing", {1e-7f, 0.0f, -0.5f}},      // settled now, though it grows
    {"growing_later", {9e-7f, 0.0f, -0.5f}},
};

class PoolRendererEnding : public ::testing::TestWithParam<Envelopes> {};

TEST_P(PoolRendererEnding, EndsTheVoiceWhereItsOwnTestDoes) {
  auto plain = build_voices(48000.0f);
  plain[2].trigger({0.8f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
  plain[2].position = PoolMarks(48000.0f).quiet - 3;
  plain[2].env_a = GetParam().env;
  auto lanes = plain;
  auto scratch = std::make_unique<PoolScratch>();
  std::vector<float> expected(256, 0.0f), got(256, 0.0f);
  plain[2].render_add(expected.data(), 256);
  render_pool(lanes, *scratch, got.data(), 256);
  EXPECT_TRUE(same_bits(expected.data(), got.data(), 256 * sizeof(float)));
  EXPECT_TRUE(same_bits(&plain[2], &lanes[2], sizeof(DrumVoice)))
      << "plain ends at " << plain[2].length << ", lanes at " << lanes[2].length;
}

INSTANTIATE_TEST_SUITE_P(Envelopes, PoolRendererEnding, ::testing::ValuesIn(kEnvelopes),
                         [](const ::testing::TestParamInfo<Envelopes>& e) {
                           return std::string(e.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Scenes, PoolRenderer, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& scene) {
                           return std::string(scene.param.name);
                         });

}  // namespace
}  // namespace zumbak::testing
