#pragma once

// The voices' building blocks, several voices at a time: each lane of a
// vector carries one voice's envelope, filter section, noise generator or
// sine, and steps exactly as the scalar primitive does. A pass runs its
// vectors side by side over a run of samples, so that the recurrences of
// different voices overlap instead of waiting on each other.

#include <cstdint>

#include "voices/dsp/lanes.h"
#include "voices/dsp/noise.h"
#include "voices/dsp/sine.h"

namespace zumbak {

// Vector arguments and results are passed in AVX registers only where AVX is
// enabled; these helpers are always inlined, so no call crosses that line.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

[[gnu::always_inline]] inline f32v splat(float x) {
  return f32v{} + x;
}

// frac(x) = x - trunc(x) lane by lane, as the scalar frac(): exact while |x|
// stays below 2^31, far beyond any phase plus one step.
[[gnu::always_inline]] inline f32v frac_lanes(const f32v& x) {
  return x - __builtin_convertvector(__builtin_convertvector(x, i32v), f32v);
}

// The nearest float to each unsigned lane, as static_cast<float>(uint32_t):
// both halves convert exactly, and their sum rounds once.
[[gnu::always_inline]] inline f32v to_float_lanes(const u32v& x) {
  const f32v high = __builtin_convertvector(__builtin_convertvector(x >> 16, i32v), f32v);
  const f32v low = __builtin_convertvector(__builtin_convertvector(x & 0xFFFFu, i32v), f32v);
  return high * 65536.0f + low;
}

// Each step() works on the vectors whose bit is set in `live` and leaves the
// others as they were; the test on a bit is the same for every sample, so it
// costs next to nothing. The steps are small enough to inline, so that a loop
// can step several kinds of lanes side by side.

// Envelope segments: writes each one's value before the step.
template <int V>
struct EnvelopeLanes {
  f32v value[V];
  f32v target[V];
  f32v coef[V];

  void step(unsigned live, f32v* gain) {
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
      if ((live & (1u << k)) == 0) continue;
      gain[k] = value[k];
      value[k] = value[k] + (target[k] - value[k]) * coef[k];
    }
  }

  void hold(unsigned live, f32v* gain) const {
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k)
      if ((live & (1u << k)) != 0) gain[k] = value[k];
  }
};

// Filter sections in direct form I.
template <int V>
struct BiquadLanes {
  f32v a1[V], a2[V], b0[V], b1[V], b2[V];
  f32v x1[V], x2[V], y1[V], y2[V];

  // The section of vector k takes in[source[k]].
  void step(unsigned live, const f32v* in, const int* source, f32v* out) {
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
      if ((live & (1u << k)) == 0) continue;
      const f32v x = in[source[k]];
      const f32v y = ((b0[k] * x + b1[k] * x1[k]) + b2[k] * x2[k]) - a1[k] * y1[k] - a2[k] * y2[k];
      x2[k] = x1[k];
      x1[k] = x;
      y2[k] = y1[k];
      y1[k] = y;
      out[k] = y;
    }
  }
};

// Vector k of a set of sections on its own, and back.
template <int V>
[[gnu::always_inline]] inline BiquadLanes<1> vector_of(const BiquadLanes<V>& b, int k) {
  return {{b.a1[k]}, {b.a2[k]}, {b.b0[k]}, {b.b1[k]}, {b.b2[k]},
          {b.x1[k]}, {b.x2[k]}, {b.y1[k]}, {b.y2[k]}};
}
template <int V>
[[gnu::always_inline]] inline void put_vector(BiquadLanes<V>& b, int k, const BiquadLanes<1>& one) {
  b.x1[k] = one.x1[0];
  b.x2[k] = one.x2[0];
  b.y1[k] = one.y1[0];
  b.y2[k] = one.y2[0];
}

// xorshift32 generators, one noise sample per lane.
struct NoiseLanes {
  u32v state;

  f32v step() {
    xorshift32(state);
    return to_float_lanes(state) * 0x1p-31f - 1.0f;
  }
};

// Sine oscillators with gliding frequencies (a fixed one glides with
// coefficient 0 onto itself). Writes each sample's argument 2 pi x phase;
// the phase then advances by the frequency before the glide step.
template <int V>
struct SineLanes {
  f32v phase[V];
  f32v hz[V];
  f32v target_hz[V];
  f32v coef[V];

  void step(unsigned live, const f32v& rate, f32v* argument) {
    step_with<false>(live, rate, argument);
  }

  // The same step where every lane's step is known to lie within [0, 1/2]
  // (short_steps() holds): a phase plus its step is then below 1.5, and
  // taking 1 off where it reaches 1 is the subtraction frac() makes, with a
  // shorter wait between samples than the conversion there and back.
  void step_short(unsigned live, const f32v& rate, f32v* argument) {
    step_with<true>(live, rate, argument);
  }

  // Whether every lane's frequency stays within [0, rate / 2] while it
  // glides: it moves from hz toward target_hz and never past it while the
  // coefficient lies within [0, 1].
  bool short_steps(float rate) const {
    const f32v limit = splat(0.5f * rate);
    i32v ok = ~i32v{};
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
      ok &= (hz[k] >= 0.0f) & (hz[k] <= limit) & (target_hz[k] >= 0.0f) & (target_hz[k] <= limit) &
            (coef[k] >= 0.0f) & (coef[k] <= 1.0f);
    }
    int32_t all = -1;
    for (int l = 0; l < kLaneWidth; ++l) all &= ok[l];
    return all != 0;
  }

 private:
  template <bool kShort>
  [[gnu::always_inline]] void step_with(unsigned live, const f32v& rate, f32v* argument) {
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
      if ((live & (1u << k)) == 0) continue;
      argument[k] = kTwoPi * phase[k];
      const f32v step = hz[k] / rate;
      hz[k] = hz[k] + (target_hz[k] - hz[k]) * coef[k];
      if constexpr (kShort) {
        // Phases and steps are not negative, so the bit patterns order as
        // the values do.
        const f32v x = phase[k] + step;
        const i32v past = reinterpret_cast<const i32v&>(x) >= 0x3F800000;  // x >= 1
        const i32v one = past & 0x3F800000;                                // 1 there, 0 elsewhere
        phase[k] = x - reinterpret_cast<const f32v&>(one);
      } else {
        phase[k] = frac_lanes(phase[k] + step);
      }
    }
  }

 public:
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace zumbak
