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

#include "voices/families/drum_voice.h"
#include "voices/pool/pool_scratch.h"

namespace zumbak {

// sum[i] += the next n samples of every active voice, in slot order; the
// voices advance exactly as n calls of next_sample() each would move them.
void render_pool(std::array<DrumVoice, kVoiceCount>& voices, PoolScratch& scratch, float* sum,
                 uint32_t n);

}  // namespace zumbak
