#pragma once

// A voice's state between its record and the pool's lanes: loaded when it
// starts to sound or its course changes, stored back at the end of every
// render_pool call, parked (its lanes silenced) when it falls silent.
// Internal to the pool renderer.

#include <cstddef>

#include "voices/dsp/square_bank.h"
#include "voices/dsp/square_bank_fast.h"
#include "voices/families/drum_voice.h"
#include "voices/pool/pool_scratch.h"

namespace zumbak::pool {

// A voice's square bank starting from the given phases.
template <std::size_t N>
SquareBankFast<N> bank_at(const DrumVoice& v, const float* phase) {
  SquareBank<N> start{};
  for (std::size_t i = 0; i < N; ++i) {
    start.phase[i] = phase[i];
    start.dt[i] = v.osc_hz[i] / v.sample_rate;
  }
  return SquareBankFast<N>(start);
}

// Voice i's state into its lanes; its noise and filter sections too when
// with_sources.
void load_voice(const DrumVoice& v, std::size_t i, bool with_sources, ResidentLanes& r,
                const PoolMarks& m);

// Voice i's lanes back into its record.
void store_voice(DrumVoice& v, std::size_t i, bool with_sources, const ResidentLanes& r);

// Voice i's lanes set to silence, so that a vector that goes on stepping
// for other voices carries nothing of it.
void park_voice(std::size_t i, ResidentLanes& r);

// How the completion test sees a loaded voice. Its envelopes' targets and
// coefficients change only when it is loaded again, so this holds until then.
struct Fade {
  bool can_end;   // every envelope it steps falls to 0, and the others are settled
  bool monotone;  // those envelopes' coefficients lie within [0, 1]
};

Fade fade_of(const DrumVoice& v, const EnvelopeLanes<kEnvelopeVectors>& env);

}  // namespace zumbak::pool
