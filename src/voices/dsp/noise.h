#pragma once

#include <cstdint>

namespace zumbak {

// One xorshift32 step (shifts 13, 17, 5) in place, for a state or for a
// vector of states lane by lane.
template <class State>
void xorshift32(State& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
}

// A non-zero state never reaches 0, so the generator never sticks. Each
// sample and each random phase costs one step.
struct Noise {
  uint32_t state;

  uint32_t step() {
    xorshift32(state);
    return state;
  }

  // float(x) x 2^-31 - 1, in [-1, 1).
  float next() { return static_cast<float>(step()) * 0x1p-31f - 1.0f; }

  // A random oscillator phase in [0, 1).
  float next_phase() { return next() * 0.5f + 0.5f; }
};

}  // namespace zumbak
