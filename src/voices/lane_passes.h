#pragma once

// The voices' building blocks, several voices at a time: each lane of a
// vector carries one voice's envelope, filter section, noise generator or
// sine, and steps exactly as the scalar primitive does. A pass runs its
// vectors side by side over a run of samples, so that the recurrences of
// different voices overlap instead of waiting on each other.

#include <cstdint>

#include "voices/lanes.h"
#include "voices/sine.h"

namespace zumbak {

// Every pass steps only the vectors whose bit is set in `live` (a vector with
// no sounding voice is left as it was); the test on a bit is the same for
// every sample, so it costs next to nothing.

// Envelope segments: gain[j] is the value before sample j's step, for
// j = 0 .. n (gain[n] is where the segments stand after n samples).
template <int V>
struct EnvelopeLanes {
  f32x4 value[V];
  f32x4 target[V];
  f32x4 coef[V];

  void run(unsigned live, f32x4 (*gain)[V], uint32_t n) {
    f32x4 v[V];
    for (int k = 0; k < V; ++k) v[k] = value[k];
    for (uint32_t j = 0; j < n; ++j) {
      for (int k = 0; k < V; ++k) {
        if ((live & (1u << k)) == 0) continue;
        gain[j][k] = v[k];
        v[k] = v[k] + (target[k] - v[k]) * coef[k];
      }
    }
    for (int k = 0; k < V; ++k) gain[n][k] = v[k];
    for (int k = 0; k < V; ++k) value[k] = v[k];
  }
};

// Filter sections in direct form I: out[j] from in[j].
template <int V>
struct BiquadLanes {
  f32x4 a1[V], a2[V], b0[V], b1[V], b2[V];
  f32x4 x1[V], x2[V], y1[V], y2[V];

  void run(unsigned live, const f32x4 (*in)[V], f32x4 (*out)[V], uint32_t n) {
    for (uint32_t j = 0; j < n; ++j) {
      for (int k = 0; k < V; ++k) {
        if ((live & (1u << k)) == 0) continue;
        const f32x4 x = in[j][k];
        const f32x4 y = ((b0[k] * x + b1[k] * x1[k]) + b2[k] * x2[k]) - a1[k] * y1[k] - a2[k] * y2[k];
        x2[k] = x1[k];
        x1[k] = x;
        y2[k] = y1[k];
        y1[k] = y;
        out[j][k] = y;
      }
    }
  }
};

// xorshift32 generators, one noise sample per lane and sample, written to
// out[j][0] (the first vector of a row of lanes they feed).
struct NoiseLanes {
  u32x4 state;

  template <int V>
  void run(f32x4 (*out)[V], uint32_t n) {
    u32x4 x = state;
    for (uint32_t j = 0; j < n; ++j) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      out[j][0] = to_float_lanes(x) * 0x1p-31f - 1.0f;
    }
    state = x;
  }
};

// Sine oscillators with gliding frequencies (a fixed one glides with
// coefficient 0 onto itself). Writes each sample's argument 2 pi x phase;
// the phase then advances by the frequency before that sample's glide step.
template <int V>
struct SineLanes {
  f32x4 phase[V];
  f32x4 hz[V];
  f32x4 target_hz[V];
  f32x4 coef[V];

  // argument[k][j]: vector k's lanes at sample j.
  void run(unsigned live, float sample_rate, f32x4* const* argument, uint32_t n) {
    const f32x4 rate = splat(sample_rate);
    for (uint32_t j = 0; j < n; ++j) {
      for (int k = 0; k < V; ++k) {
        if ((live & (1u << k)) == 0) continue;
        argument[k][j] = kTwoPi * phase[k];
        const f32x4 step = hz[k] / rate;
        hz[k] = hz[k] + (target_hz[k] - hz[k]) * coef[k];
        phase[k] = frac_lanes(phase[k] + step);
      }
    }
  }
};

}  // namespace zumbak
