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

// Vector arguments and results are passed in AVX registers only where AVX is
// enabled; these helpers are always inlined, so no call crosses that line.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

[[gnu::always_inline]] inline f32v splat(float x) { return f32v{} + x; }

// frac(x) = x - trunc(x) lane by lane, as the scalar frac(): exact while |x|
// stays below 2^31, far beyond any phase plus one step.
[[gnu::always_inline]] inline f32v frac_lanes(f32v x) {
  return x - __builtin_convertvector(__builtin_convertvector(x, i32v), f32v);
}

// The nearest float to each unsigned lane, as static_cast<float>(uint32_t):
// both halves convert exactly, and their sum rounds once.
[[gnu::always_inline]] inline f32v to_float_lanes(u32v x) {
  const f32v high = __builtin_convertvector(__builtin_convertvector(x >> 16, i32v), f32v);
  const f32v low = __builtin_convertvector(__builtin_convertvector(x & 0xFFFFu, i32v), f32v);
  return high * 65536.0f + low;
}


// Every pass steps only the vectors whose bit is set in `live` (a vector with
// no sounding voice is left as it was); the test on a bit is the same for
// every sample, so it costs next to nothing.

// Envelope segments: gain[j] is the value before sample j's step, for
// j = 0 .. n (gain[n] is where the segments stand after n samples).
template <int V>
struct EnvelopeLanes {
  f32v value[V];
  f32v target[V];
  f32v coef[V];

  void run(unsigned live, f32v (*gain)[V], uint32_t n) {
    f32v v[V];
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
  f32v a1[V], a2[V], b0[V], b1[V], b2[V];
  f32v x1[V], x2[V], y1[V], y2[V];

  void run(unsigned live, const f32v (*in)[V], f32v (*out)[V], uint32_t n) {
    for (uint32_t j = 0; j < n; ++j) {
      for (int k = 0; k < V; ++k) {
        if ((live & (1u << k)) == 0) continue;
        const f32v x = in[j][k];
        const f32v y = ((b0[k] * x + b1[k] * x1[k]) + b2[k] * x2[k]) - a1[k] * y1[k] - a2[k] * y2[k];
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
  u32v state;

  template <int V>
  void run(f32v (*out)[V], uint32_t n) {
    u32v x = state;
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
  f32v phase[V];
  f32v hz[V];
  f32v target_hz[V];
  f32v coef[V];

  // argument[k][j]: vector k's lanes at sample j.
  void run(unsigned live, float sample_rate, f32v* const* argument, uint32_t n) {
    const f32v rate = splat(sample_rate);
    for (uint32_t j = 0; j < n; ++j) {
      for (int k = 0; k < V; ++k) {
        if ((live & (1u << k)) == 0) continue;
        argument[k][j] = kTwoPi * phase[k];
        const f32v step = hz[k] / rate;
        hz[k] = hz[k] + (target_hz[k] - hz[k]) * coef[k];
        phase[k] = frac_lanes(phase[k] + step);
      }
    }
  }
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace zumbak
