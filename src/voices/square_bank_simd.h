#pragma once

// The square-wave bank four oscillators at a time (SSE2), giving exactly the
// samples of SquareBank: every lane does the same single-precision operations
// in the same order, and the oscillators are still summed one by one in
// index order. Most samples have no oscillator near an edge; then every
// square is exactly +1 or -1, their sum is a small whole number, and it is
// formed from the count of positive squares without any rounding.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/square_bank.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zumbak {

#if defined(__SSE2__)

template <std::size_t N>
struct SquareBankSimd {
  static_assert(N >= 1 && N <= 8);
  static constexpr std::size_t kVectors = (N + 3) / 4;

  __m128 phase[kVectors];
  __m128 dt[kVectors];
  __m128 one_minus_dt[kVectors];
  __m128 steps_per_unit[kVectors];  // 1 / dt, for guesses only
  bool steps_below_one = true;  // then a phase never needs more than one cycle taken off

  // Unused lanes sit at phase 0.25 with step 0: never near an edge, never moving.
  explicit SquareBankSimd(const SquareBank<N>& bank) {
    alignas(16) float p[kVectors * 4];
    alignas(16) float d[kVectors * 4];
    for (std::size_t i = 0; i < kVectors * 4; ++i) {
      p[i] = i < N ? bank.phase[i] : 0.25f;
      d[i] = i < N ? bank.dt[i] : 0.0f;
    }
    for (std::size_t v = 0; v < kVectors; ++v) {
      phase[v] = _mm_load_ps(p + 4 * v);
      dt[v] = _mm_load_ps(d + 4 * v);
      one_minus_dt[v] = _mm_sub_ps(_mm_set1_ps(1.0f), dt[v]);
      steps_per_unit[v] = _mm_div_ps(_mm_set1_ps(1.0f), dt[v]);
    }
    for (std::size_t i = 0; i < N; ++i)
      steps_below_one = steps_below_one && bank.phase[i] >= 0.0f && bank.phase[i] <= 1.0f && bank.dt[i] >= 0.0f &&
                        bank.dt[i] < 1.0f;
  }

  // The phases alone, to keep and to read back later.
  struct State {
    __m128 phase[kVectors];
  };
  State state() const {
    State s;
    for (std::size_t v = 0; v < kVectors; ++v) s.phase[v] = phase[v];
    return s;
  }
  static std::array<float, N> phases_of(const State& s) {
    alignas(16) float p[kVectors * 4];
    for (std::size_t v = 0; v < kVectors; ++v) _mm_store_ps(p + 4 * v, s.phase[v]);
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = p[i];
    return out;
  }

  std::array<float, N> phases() const {
    alignas(16) float p[kVectors * 4];
    for (std::size_t v = 0; v < kVectors; ++v) _mm_store_ps(p + 4 * v, phase[v]);
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = p[i];
    return out;
  }

  // n sums of sum() into out, with the phases before each sample into before
  // (and the phases after the last into before[n]). Between edges every
  // square holds at +1 or -1, so the bank first guesses from the phases how
  // many samples stay clear of every edge, then only adds the steps for
  // them and checks the last: within one half cycle and without a wrap the
  // phase only grows, and the samples clear of the edges on that half form
  // one interval, so a last sample that is clear and on the same halves as
  // the first proves every sample between clear, with the same sum.
  void fill(float* out, State* before, uint32_t n) {
    uint32_t j = 0;
    while (j < n) {
      before[j] = state();
      Look first;
      out[j] = sum(first);
      ++j;
      if (first.near_edge != 0 || !steps_below_one || j == n) continue;
      const uint32_t k = clear_run(n - j);
      if (k == 0) continue;
      __m128 start[kVectors];
      for (std::size_t v = 0; v < kVectors; ++v) start[v] = phase[v];
      for (uint32_t i = 0; i + 1 < k; ++i) {
        before[j + i] = state();
        for (std::size_t v = 0; v < kVectors; ++v) phase[v] = _mm_add_ps(phase[v], dt[v]);
      }
      const Look last = look();
      if (last.near_edge != 0 || last.upper != first.upper) {
        for (std::size_t v = 0; v < kVectors; ++v) phase[v] = start[v];
        for (uint32_t i = 0; i < k; ++i, ++j) {
          before[j] = state();
          out[j] = sum();
        }
        continue;
      }
      before[j + k - 1] = state();
      const float held = out[j - 1];
      for (uint32_t i = 0; i < k; ++i) out[j + i] = held;
      advance();
      j += k;
    }
    before[n] = state();
  }

  // The same as SquareBank::sum(): the band-limited squares summed in index
  // order, each phase advancing after it is read.
  float sum() {
    Look seen;
    return sum(seen);
  }

 private:
  // Where the phases stand now: any oscillator near an edge, and which sit on
  // their first half cycle.
  struct Look {
    int near_edge;
    int upper;
  };

  // sum(), telling also where the phases stood before the step.
  float sum(Look& seen) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 naive[kVectors];
    __m128 opposite[kVectors];
    int near_edge = 0;
    int positive = 0;
    seen.upper = 0;
    for (std::size_t v = 0; v < kVectors; ++v) {
      const __m128 p = phase[v];
      const __m128 upper = _mm_cmplt_ps(p, half);
      naive[v] = _mm_or_ps(_mm_and_ps(upper, one), _mm_andnot_ps(upper, _mm_set1_ps(-1.0f)));
      opposite[v] = wrap4(_mm_add_ps(p, half));
      const __m128 edge = _mm_or_ps(
          _mm_or_ps(_mm_cmplt_ps(p, dt[v]), _mm_cmpgt_ps(p, one_minus_dt[v])),
          _mm_or_ps(_mm_cmplt_ps(opposite[v], dt[v]), _mm_cmpgt_ps(opposite[v], one_minus_dt[v])));
      near_edge |= _mm_movemask_ps(edge);
      const int upper_lanes = _mm_movemask_ps(upper);
      seen.upper |= upper_lanes << (4 * v);
      positive += kBitCount[static_cast<unsigned>(upper_lanes) & lane_mask(v)];
    }
    seen.near_edge = near_edge;
    float total;
    if (near_edge == 0) {
      total = static_cast<float>(2 * positive - static_cast<int>(N));
    } else {
      alignas(16) float s[kVectors * 4];
      for (std::size_t v = 0; v < kVectors; ++v) {
        const __m128 corrected = _mm_sub_ps(_mm_add_ps(naive[v], blep(phase[v], v)), blep(opposite[v], v));
        _mm_store_ps(s + 4 * v, corrected);
      }
      total = s[0];
      for (std::size_t i = 1; i < N; ++i) total = total + s[i];
    }
    advance();
    return total;
  }

  // Where the phases stand now, as sum() sees them.
  Look look() const {
    const __m128 half = _mm_set1_ps(0.5f);
    Look l{0, 0};
    for (std::size_t v = 0; v < kVectors; ++v) {
      const __m128 p = phase[v];
      const __m128 opposite = wrap4(_mm_add_ps(p, half));
      const __m128 edge = _mm_or_ps(
          _mm_or_ps(_mm_cmplt_ps(p, dt[v]), _mm_cmpgt_ps(p, one_minus_dt[v])),
          _mm_or_ps(_mm_cmplt_ps(opposite, dt[v]), _mm_cmpgt_ps(opposite, one_minus_dt[v])));
      l.near_edge |= _mm_movemask_ps(edge);
      l.upper |= _mm_movemask_ps(_mm_cmplt_ps(p, half)) << (4 * v);
    }
    return l;
  }

  // A guess, one sample short, of how many further samples every oscillator
  // stays clear of its next edge; at most cap.
  uint32_t clear_run(uint32_t cap) const {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 least = _mm_set1_ps(static_cast<float>(cap));
    for (std::size_t v = 0; v < kVectors; ++v) {
      const __m128 p = phase[v];
      const __m128 upper = _mm_cmplt_ps(p, half);
      const __m128 end = _mm_or_ps(_mm_and_ps(upper, half), _mm_andnot_ps(upper, one));
      const __m128 steps = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(end, dt[v]), p), steps_per_unit[v]);
      least = _mm_min_ps(steps, least);  // a lane without a step gives infinity or NaN: keeps least
    }
    alignas(16) float l[4];
    _mm_store_ps(l, least);
    float m = l[0];
    for (int i = 1; i < 4; ++i) m = l[i] < m ? l[i] : m;
    return m >= 1.0f ? static_cast<uint32_t>(m) : 0u;
  }

  // Each phase one step on, a completed cycle taken off.
  void advance() {
    const __m128 one = _mm_set1_ps(1.0f);
    if (steps_below_one) {
      // The phase steps in [0, 2): a cycle comes off only when one is complete,
      // which is rare, so the common path is a single addition.
      for (std::size_t v = 0; v < kVectors; ++v) {
        const __m128 next = _mm_add_ps(phase[v], dt[v]);
        const __m128 wrapped = _mm_cmpge_ps(next, one);
        phase[v] = _mm_movemask_ps(wrapped) == 0 ? next : _mm_sub_ps(next, _mm_and_ps(wrapped, one));
      }
    } else {
      for (std::size_t v = 0; v < kVectors; ++v) phase[v] = frac4(_mm_add_ps(phase[v], dt[v]));
    }
  }

  // Set bits in a four-lane mask.
  static constexpr int kBitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

  // frac() on four lanes: the truncating integer conversion is exact for the
  // phases' range, as in the scalar frac().
  static __m128 frac4(__m128 x) { return _mm_sub_ps(x, _mm_cvtepi32_ps(_mm_cvttps_epi32(x))); }

  // frac() for lanes in [0, 2).
  static __m128 wrap4(__m128 x) {
    const __m128 one = _mm_set1_ps(1.0f);
    return _mm_sub_ps(x, _mm_and_ps(_mm_cmpge_ps(x, one), one));
  }

  static constexpr unsigned lane_mask(std::size_t v) {
    const std::size_t used = N - 4 * v < 4 ? N - 4 * v : 4;
    return (1u << used) - 1u;
  }

  // poly_blep() on four lanes: both branches computed, the taken one kept.
  __m128 blep(__m128 t, std::size_t v) const {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 rising = _mm_cmplt_ps(t, dt[v]);
    const __m128 falling = _mm_andnot_ps(rising, _mm_cmpgt_ps(t, one_minus_dt[v]));
    const __m128 u0 = _mm_div_ps(t, dt[v]);
    const __m128 b0 = _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(two, u0), _mm_mul_ps(u0, u0)), one);
    const __m128 u1 = _mm_div_ps(_mm_sub_ps(t, one), dt[v]);
    const __m128 b1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u1, u1), _mm_mul_ps(two, u1)), one);
    return _mm_or_ps(_mm_and_ps(rising, b0), _mm_and_ps(falling, b1));
  }
};

#endif

}  // namespace zumbak
