#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/dsp/sine.h"

namespace zumbak {

// PolyBLEP correction around a unit step at phase 0, for a phase t in [0, 1)
// that advances dt per sample; 0 away from the step.
inline float poly_blep(float t, float dt) {
  if (t < dt) {
    const float u = t / dt;
    return 2.0f * u - u * u - 1.0f;
  }
  if (t > 1.0f - dt) {
    const float u = (t - 1.0f) / dt;
    return u * u + 2.0f * u + 1.0f;
  }
  return 0.0f;
}

// A band-limited square at phase p: +1 on the first half cycle, -1 on the
// second, with both edges smoothed by PolyBLEP.
inline float blep_square(float p, float dt) {
  const float naive = p < 0.5f ? 1.0f : -1.0f;
  return naive + poly_blep(p, dt) - poly_blep(frac(p + 0.5f), dt);
}

// N band-limited squares, summed in index order. Each phase advances by its
// step dt = f / sample_rate after it is read.
template <std::size_t N>
struct SquareBank {
  std::array<float, N> phase;
  std::array<float, N> dt;

  std::array<float, N> phases() const { return phase; }

  float sum() {
    float total = 0.0f;
    for (std::size_t i = 0; i < N; ++i) {
      const float s = blep_square(phase[i], dt[i]);
      total = i == 0 ? s : total + s;
      phase[i] = frac(phase[i] + dt[i]);
    }
    return total;
  }
};

}  // namespace zumbak
