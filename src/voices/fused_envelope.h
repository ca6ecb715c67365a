#pragma once

// An envelope stepped a chunk ahead, beside a sine stream's phase loop, so
// that its latency overlaps the phase steps instead of adding to them. It
// keeps each sample's gain and the value after each step, so that the
// completion test and the stored state see exactly what stepping it sample
// by sample would have left.

#include <array>
#include <cstdint>

#include "voices/envelope.h"
#include "voices/sine_stream.h"

namespace zumbak {

struct EnvelopeAhead {
  std::array<float, kSineChunk> gain;       // value before sample j's step
  std::array<float, kSineChunk> value_after;
  uint32_t read = 0;

  // To be called for j = 0, 1, ... within one chunk.
  void step(Envelope& env, uint32_t j) {
    gain[j] = env.next();
    value_after[j] = env.value;
  }

  void restart() { read = 0; }
  float next() { return gain[read++]; }

  // env as it stands after the samples read so far; before the first sample
  // is read, env itself.
  Envelope now(const Envelope& env) const {
    return read == 0 ? env : Envelope{value_after[read - 1], env.target, env.coef};
  }
};

}  // namespace zumbak
