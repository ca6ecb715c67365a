#pragma once

// The square-wave bank a run of samples at a time, giving exactly the sums of
// SquareBank::sum(), sample for sample and bit for bit.
//
// The oscillators sit side by side in one eight-lane AVX register, and a run
// takes two passes:
// - the first steps the phases (an addition and an exact subtraction of
//   the whole cycle in the lanes whose phase has reached the point where
//   the step wraps, found once per lane, so that no branch waits on the
//   sum), keeps the phases of every sample, writes the sum of the bare
//   squares (2 x positives - N, exact) and notes the samples where some
//   oscillator may be near an edge; this test is a little wider than the
//   PolyBLEP's own, never narrower;
// - the second goes back to the noted samples, eight at a time with their
//   phases turned so that a register holds one oscillator at eight samples,
//   and forms each square with the single-precision operations of
//   blep_square(); the squares are then added in index order, a register of
//   eight samples at a time.
// While a step is below a quarter cycle, at most one PolyBLEP term of an
// oscillator is non-zero, so each oscillator needs a single division.
//
// Banks outside that range (a phase outside [0, 1], a step of a quarter cycle
// or more, a step above 0 but below 2^-20 of a cycle, or not a number), and
// the portable kernel set, run SquareBank itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "voices/dsp/kernels.h"
#include "voices/dsp/square_bank.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZUMBAK_SQUARE_BANK_AVX 1
#endif

namespace zumbak {

template <std::size_t N>
class SquareBankFast {
  static_assert(N >= 1 && N <= 8);

 public:
  static constexpr uint32_t kRun = 64;  // samples per pass; longer calls take several

  SquareBankFast() : SquareBankFast(SquareBank<N>{}) {}
  explicit SquareBankFast(const SquareBank<N>& bank) {
    lanes_ok_ = true;
    for (std::size_t i = 0; i < 8; ++i) {
      // Unused lanes stay at 0.75 with no step: never near an edge, never positive.
      const float p = i < N ? bank.phase[i] : 0.75f;
      const float d = i < N ? bank.dt[i] : 0.0f;
      lanes_ok_ =
          lanes_ok_ && p >= 0.0f && p <= 1.0f && (d == 0.0f || (d >= kLeastStep && d < 0.25f));
      phase_[i] = p;
      dt_[i] = d;
      one_minus_dt_[i] = 1.0f - d;
      minus_dt_[i] = one_minus_dt_[i] - 1.0f;
      clear_below_[i] = 0.25f - (d + kEdgeMargin);
      wraps_from_[i] = wraps_from(d);
    }
  }

  // The phases now, as SquareBank::phases() would give them.
  std::array<float, N> phases() const {
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = phase_[i];
    return out;
  }

  // The next n sums of SquareBank::sum() into out; the phases end n samples on.
  void sums(float* out, uint32_t n, KernelSet kernels) {
#if defined(ZUMBAK_SQUARE_BANK_AVX)
    if (lanes_ok_ && kernels == KernelSet::avx2) {
      while (n > 0) {
        const uint32_t run = n < kRun ? n : kRun;
        run_avx(out, run);
        out += run;
        n -= run;
      }
      return;
    }
#else
    (void)kernels;
#endif
    run_reference(out, n);
  }

 private:
  // Wider than any rounding in the edge test (about 2^-24), far narrower than a step.
  static constexpr float kEdgeMargin = 1.0f / 1048576.0f;
  // The least non-zero step taken here: 1 - dt is below 1, and far from it.
  static constexpr float kLeastStep = 1.0f / 1048576.0f;
  static constexpr unsigned kUsed = (1u << N) - 1u;

  alignas(32) float phase_[8];
  alignas(32) float dt_[8];
  alignas(32) float one_minus_dt_[8];
  alignas(32) float minus_dt_[8];     // (1 - dt) - 1, exact
  alignas(32) float clear_below_[8];  // a lane's distance test passes below this
  alignas(32) float wraps_from_[8];   // the least phase whose step reaches a whole cycle
  bool lanes_ok_;

  // The least phase p >= 0 for which p + d (rounded) reaches 1, for a step d
  // of 0 or in [2^-20, 1/4). p + d rounded never falls as p rises, so every
  // phase from there on completes a cycle in its step and every phase below
  // does not. A sum below 1 rounds to 1 from 1 - 2^-25 on (the tie goes to
  // the even 1), so the least such phase is the least float from
  // 1 - d - 2^-25 on. 1 - d rounded (in [3/4, 1], floats 2^-24 apart) is
  // within 2^-25 of 1 - d, so it is that float or the one below it.
  static float wraps_from(float d) {
    const float nearest = 1.0f - d;
    const float below = nearest - 0x1p-24f;  // exact, and the float below
    return below + d >= 1.0f ? below : nearest;
  }

  void run_reference(float* out, uint32_t n) {
    SquareBank<N> bank{};
    for (std::size_t i = 0; i < N; ++i) {
      bank.phase[i] = phase_[i];
      bank.dt[i] = dt_[i];
    }
    for (uint32_t j = 0; j < n; ++j) out[j] = bank.sum();
    for (std::size_t i = 0; i < N; ++i) phase_[i] = bank.phase[i];
  }

  // The sum of the bare squares for each set of positive oscillators (lanes
  // past N are never positive).
  static constexpr std::array<float, 256> kClearSums = [] {
    std::array<float, 256> sums{};
    for (unsigned m = 0; m < 256; ++m) {
      int positive = 0;
      for (unsigned b = m & kUsed; b != 0; b >>= 1) positive += static_cast<int>(b & 1u);
      sums[m] = static_cast<float>(2 * positive - static_cast<int>(N));
    }
    return sums;
  }();

#if defined(ZUMBAK_SQUARE_BANK_AVX)
  // One run of at most kRun samples, in the two passes described above.
  //
  // The distance test: for a phase p in [0, 1], | |p - 1/2| - 1/4 | is 1/4
  // less the distance from p to the nearest edge (0, 1/2 or 1), within about
  // 2^-25. A lane whose PolyBLEP applies lies within dt (plus the rounding
  // of p + 1/2 and 1 - dt) of an edge, so it fails the test against
  // 1/4 - (dt + margin). The sign of p - 1/2 tells the positive squares.
  __attribute__((target("avx"))) void run_avx(float* out, uint32_t n) {
    alignas(32) float seen[kRun][8];
    uint64_t noted = 0;  // bit n - 1 - j: sample j may be near an edge
    const __m256 dt = _mm256_load_ps(dt_);
    const __m256 clear_below = _mm256_load_ps(clear_below_);
    const __m256 wraps_from = _mm256_load_ps(wraps_from_);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 quarter = _mm256_set1_ps(0.25f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 p = _mm256_load_ps(phase_);
#pragma GCC unroll 4
    for (uint32_t j = 0; j < n; ++j) {
      _mm256_store_ps(seen[j], p);
      const __m256 off_centre = _mm256_sub_ps(p, half);
      const __m256 from_edge =
          _mm256_and_ps(_mm256_sub_ps(_mm256_and_ps(off_centre, magnitude), quarter), magnitude);
      const int close = _mm256_movemask_ps(_mm256_cmp_ps(from_edge, clear_below, _CMP_NLT_UQ));
      noted = shift_in(noted, close);
      out[j] = kClearSums[static_cast<unsigned>(_mm256_movemask_ps(off_centre))];
      // frac(p + dt): the lanes at or past wraps_from drop a whole cycle
      // (their sum lies in [1, 5/4], so taking 1 off is exact; the others
      // take off 0). The test reads p, not the sum, so only the addition and
      // the subtraction lie on the path from one sample's phases to the
      // next, with no branch to mispredict when a lane wraps.
      const __m256 wrapping = _mm256_and_ps(_mm256_cmp_ps(p, wraps_from, _CMP_GE_OQ), one);
      __m256 next = _mm256_sub_ps(_mm256_add_ps(p, dt), wrapping);
      // Opaque to the optimiser: otherwise it splits this loop into one per
      // output, each stepping the phases again.
      asm volatile("" : "+x"(next));
      p = next;
    }
    _mm256_store_ps(phase_, p);
    if (noted == 0) return;

    // The noted samples (last first; the order does not matter), padded to
    // a whole number of eights with the last one taken (computed again,
    // written again with the same sum).
    uint8_t near[kRun + 8];
    uint32_t count = 0;
    while (noted != 0) {
      near[count++] = static_cast<uint8_t>(n - 1 - static_cast<uint32_t>(__builtin_ctzll(noted)));
      noted &= noted - 1;
    }
    const uint64_t last = near[count - 1] * uint64_t{0x0101010101010101};
    std::memcpy(near + count, &last, 8);
    for (uint32_t g = 0; g < count; g += 8) {
      const uint8_t* at = near + g;
      __m256 lane[8];
      turn(lane, seen, at);
      __m256 total = square(lane[0], 0);
#pragma GCC unroll 8
      for (std::size_t i = 1; i < N; ++i) total = _mm256_add_ps(total, square(lane[i], i));
      alignas(32) float sum[8];
      _mm256_store_ps(sum, total);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) out[at[k]] = sum[k];
    }
  }

  // The phases of the eight samples at[0..7], turned: lane[i] holds
  // oscillator i at those samples, in order (lanes past N left unset).
  __attribute__((target("avx"))) static void turn(__m256* lane, const float (*seen)[8],
                                                  const uint8_t* at) {
    turn4(lane, seen, at, 0);
    if constexpr (N > 4) turn4(lane + 4, seen, at, 4);
  }

  // Oscillators offset to offset + 3 of the eight samples: each register
  // takes a sample of the first four in its low half and the matching one of
  // the last four in its high half; a 4 x 4 turn within each half does the rest.
  __attribute__((target("avx"))) static void turn4(__m256* into, const float (*seen)[8],
                                                   const uint8_t* at, int offset) {
    __m256 r[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
      r[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(seen[at[k]] + offset)),
                                  _mm_load_ps(seen[at[k + 4]] + offset), 1);
    const __m256 low01 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 low23 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 high01 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 high23 = _mm256_unpackhi_ps(r[2], r[3]);
    into[0] = _mm256_shuffle_ps(low01, low23, 0x44);
    into[1] = _mm256_shuffle_ps(low01, low23, 0xEE);
    into[2] = _mm256_shuffle_ps(high01, high23, 0x44);
    into[3] = _mm256_shuffle_ps(high01, high23, 0xEE);
  }

  // blep_square() of oscillator i at eight phases p. As in the scalar code:
  // naive + blep(p) - blep(frac(p + 1/2)), of which at most one term is
  // non-zero here. With o = p + 1/2 (rounded) and w = o - 1 (exact), the
  // second term is active for (1 - dt) - 1 < w < dt: rising for w >= 0 (then
  // frac(o) = w), falling below (then frac(o) - 1 = w), so u = w / dt.
  __attribute__((target("avx"))) __m256 square(__m256 p, std::size_t i) const {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 dt = _mm256_broadcast_ss(dt_ + i);
    const __m256 one_minus_dt = _mm256_broadcast_ss(one_minus_dt_ + i);
    const __m256 minus_dt = _mm256_broadcast_ss(minus_dt_ + i);
    // +1 below a half cycle, -1 from there: -1 with the sign of p - 1/2 flipped.
    const __m256 naive =
        _mm256_xor_ps(_mm256_and_ps(_mm256_sub_ps(p, half), sign), _mm256_set1_ps(-1.0f));
    const __m256 w = _mm256_sub_ps(_mm256_add_ps(p, half), one);
    const __m256 falling_own = _mm256_cmp_ps(p, one_minus_dt, _CMP_GT_OQ);
    const __m256 own = _mm256_or_ps(_mm256_cmp_ps(p, dt, _CMP_LT_OQ), falling_own);
    const __m256 opposed =
        _mm256_and_ps(_mm256_cmp_ps(w, minus_dt, _CMP_GT_OQ), _mm256_cmp_ps(w, dt, _CMP_LT_OQ));
    const __m256 falling_opposed =
        _mm256_and_ps(opposed, _mm256_cmp_ps(w, _mm256_setzero_ps(), _CMP_LT_OQ));
    const __m256 falling = _mm256_or_ps(falling_own, falling_opposed);
    const __m256 t = select(own, _mm256_sub_ps(p, _mm256_and_ps(falling_own, one)), w);
    const __m256 u = _mm256_div_ps(t, dt);
    const __m256 uu = _mm256_mul_ps(u, u);
    const __m256 u2 = _mm256_mul_ps(_mm256_set1_ps(2.0f), u);
    const __m256 rise = _mm256_sub_ps(_mm256_sub_ps(u2, uu), one);
    const __m256 fall = _mm256_add_ps(_mm256_add_ps(uu, u2), one);
    __m256 blep = _mm256_and_ps(select(falling, fall, rise), _mm256_or_ps(own, opposed));
    blep = _mm256_xor_ps(blep, _mm256_and_ps(opposed, sign));  // naive - b is naive + (-b)
    return _mm256_add_ps(naive, blep);
  }

  // bits * 2, plus 1 if any is non-zero: two instructions on x86-64 (the
  // compiler's form takes four, in the loop that sets the pace).
  static uint64_t shift_in(uint64_t bits, int any) {
#if defined(__x86_64__)
    asm("negl %1\n\tadcq %0, %0" : "+r"(bits), "+r"(any) : : "cc");
    return bits;
#else
    return bits * 2 + (any != 0);
#endif
  }

  // Lanes of a where the mask is set, of b elsewhere.
  __attribute__((target("avx"))) static __m256 select(__m256 mask, __m256 a, __m256 b) {
    return _mm256_or_ps(_mm256_and_ps(mask, a), _mm256_andnot_ps(mask, b));
  }
#endif
};

}  // namespace zumbak
