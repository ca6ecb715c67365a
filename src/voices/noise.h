#pragma once

#include <cstdint>

namespace zumbak {

// xorshift32 (shifts 13, 17, 5). A non-zero state never reaches 0, so the
// generator never sticks. Each sample and each random phase costs one step.
struct Noise {
  uint32_t state;

  uint32_t step() {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
  }

  // float(x) x 2^-31 - 1, in [-1, 1).
  float next() { return static_cast<float>(step()) * 0x1p-31f - 1.0f; }

  // A random oscillator phase in [0, 1).
  float next_phase() { return next() * 0.5f + 0.5f; }
};

}  // namespace zumbak
