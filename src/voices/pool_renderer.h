#pragma once

// The whole pool rendered over a run of samples. The voices' parts step side
// by side in lanes (pool_lanes.h says which part sits where): all envelopes
// together, all filter sections of one depth together, the noise generators
// together, the sines together. Each voice's sample is then formed from its
// lanes by its recipe's formula and added into the sum in slot order, so the
// sum is bit for bit what sixteen calls of next_sample() per sample give.
//
// Threading: audio thread only. Nothing here allocates, locks or throws.

#include <array>
#include <cstdint>

#include "voices/drum_voice.h"
#include "voices/lanes.h"
#include "voices/pool_lanes.h"

namespace zumbak {

// Samples rendered per pass.
inline constexpr uint32_t kPoolChunk = 128;

// The recipes' time marks, in samples at one rate.
struct PoolMarks {
  uint32_t quiet = 0;         // the completion test looks only past this sample
  uint32_t tenth = 0;         // 10 ms: the bass drum's click ends, the clap's second strike
  uint32_t twentieth = 0;     // 20 ms: the clap's third strike
  uint32_t thirtieth = 0;     // 30 ms: the clap's fourth strike, its tail starts to fall
  uint32_t bell_segment = 0;  // 15 ms: the cow bell's second segment

  PoolMarks() = default;
  explicit PoolMarks(float rate);
};

// Working space for the passes. Held by the engine so that nothing is
// cleared or allocated per block; lanes of silent voices keep stale but
// finite values that are never read back.
struct PoolScratch {
  f32v gain[kPoolChunk + 1][pool::kEnvelopeVectors]{};
  f32v sine_argument[kPoolChunk][pool::kSineVectors]{};
  f32v sine_lanes[kPoolChunk][pool::kSineVectors]{};  // their sines, lane for lane
  float sine_row_argument[pool::kSineLanes.size() * kPoolChunk]{};  // sounding sines, a row each
  float sine_row[pool::kSineLanes.size() * kPoolChunk]{};
  f32v first_in[kPoolChunk][pool::kFirstFilterVectors]{};
  f32v first_out[kPoolChunk][pool::kFirstFilterVectors]{};
  f32v second_out[kPoolChunk][pool::kSecondFilterVectors]{};
  float bank[kPoolChunk]{};
  PoolMarks marks;
  float marks_rate = 0.0f;  // the rate `marks` were taken at; 0 before any
};

// sum[i] += the next n samples of every active voice, in slot order; the
// voices advance exactly as n calls of next_sample() each would move them.
void render_pool(std::array<DrumVoice, kVoiceCount>& voices, PoolScratch& scratch, float* sum, uint32_t n);

}  // namespace zumbak
