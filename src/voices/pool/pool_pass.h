#pragma once

// One pass of the pool over a run of samples: the square banks, then the
// envelopes, sines, noise and first filter sections side by side, the
// completion test, the sines' rows, the other filter sections, and each
// voice's sample from its lanes by its recipe's formula. Compiled once per
// kernel set. Internal to the pool renderer.

#include <array>
#include <cstdint>

#include "voices/families/drum_voice.h"
#include "voices/pool/pool_scratch.h"

namespace zumbak::pool {

// One pass of k samples (fewer when a voice ends earlier) of the active
// voices, whose lanes are loaded, added into sum; returns the samples
// rendered.
uint32_t render_pass(std::array<DrumVoice, kVoiceCount>& voices, uint32_t active, PoolScratch& s,
                     float* sum, uint32_t k, const PoolMarks& m);

}  // namespace zumbak::pool
