#include "voices/dsp/float_math.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define ZUMBAK_SINE_KERNELS 1
#include <immintrin.h>
#else
#define ZUMBAK_SINE_KERNELS 0
#endif

namespace zumbak {

namespace {

// The portable batch: the table path for arguments known to be in
// [0, kTableLimit) is a plain loop the compiler vectorises (every lane does
// the scalar operations exactly); anything else goes value by value.
void sine_batch_portable(const float* __restrict x, float* __restrict out, uint32_t n) {
  unsigned in_table = 1;
  for (uint32_t i = 0; i < n; ++i)
    in_table &= static_cast<unsigned>(x[i] >= 0.0f) & static_cast<unsigned>(x[i] < 32768.0f);
  if (in_table != 0) {
    for (uint32_t i = 0; i < n; ++i)
      out[i] = static_cast<float>(float_math_detail::table_sine(x[i]));
    return;
  }
  for (uint32_t i = 0; i < n; ++i) out[i] = sin_f(x[i]);
}

#if ZUMBAK_SINE_KERNELS

// The vector kernels, for arguments from +0 to 6.2831855 (the float nearest
// 2 pi, just above it), in double precision with fused multiply-adds:
//   k = round(x / pi), r = x - k pi (pi in two parts, the first product and
//   difference exact), sin x = (-1)^k sin r with |r| <= pi/2,
//   sin r = r + r^3 P(r^2), P below.
// That double result is within 930 units of its last place of the true sine
// (P's own error at most 920, the roundings fewer than 5). Where it lies
// within kGuardUlps units of a point halfway between two floats, its rounding
// could differ from the true sine's (without the guard, 28 arguments of the
// cycle would), so that lane, like any argument outside the range, takes the
// scalar sin_f instead: about one lane in 65000. Every other lane rounds to
// the correctly rounded float, which is exactly what sin_f gives there (both
// checked exhaustively with tools/sine_check).
constexpr uint32_t kCycleEndBits = 0x40C90FDBu;  // 6.2831855f
constexpr double kInvPi = 1.0 / float_math_detail::kPi;
constexpr double kPiHigh = 3.141592653589793116;   // nearest double to pi
constexpr double kPiLow = 1.2246467991473532e-16;  // pi - kPiHigh
// Adding 1.5 x 2^52 rounds a double below 2^51 to an integer, left in the
// low bits of the sum.
constexpr double kRoundShift = 6755399441055744.0;
// The 29 low bits of a double are what rounding to float drops; a float
// midpoint has them at 2^28.
constexpr int64_t kDroppedMask = (int64_t{1} << 29) - 1;
constexpr int64_t kGuardUlps = 4096;
constexpr int64_t kGuardShift = kGuardUlps - (int64_t{1} << 28);

// P: the polynomial of degree 5 in r^2 that keeps the relative error of
// r + r^3 P(r^2) against sin r smallest over [0, pi/2] (Remez exchange, at
// 60 digits), its coefficients rounded to double: at most 1.02e-13, 920 units.
constexpr double kP0 = -0.1666666666665656;
constexpr double kP1 = 0.008333333328035951;
constexpr double kP2 = -0.00019841267840711144;
constexpr double kP3 = 2.7557033925081365e-06;
constexpr double kP4 = -2.5032936197924815e-08;
constexpr double kP5 = 1.5444689710964236e-10;

static_assert(sizeof(float) == 4 && sizeof(double) == 8);

// Four sines from four doubles: the argument reduced by pi in double (exact
// enough for every float up to one cycle), one polynomial, and the result
// rounded to float. `near_midpoint` has all bits set in the lanes whose
// double lies too close to a rounding midpoint of float to trust; those are
// redone with sin_f.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d sine4(__m256d d,
                                                                        __m256i& near_midpoint) {
  const __m256d round_shift = _mm256_set1_pd(kRoundShift);
  const __m256d shifted = _mm256_fmadd_pd(d, _mm256_set1_pd(kInvPi), round_shift);
  const __m256d k = _mm256_sub_pd(shifted, round_shift);
  __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kPiHigh), d);
  r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kPiLow), r);
  r = _mm256_castsi256_pd(_mm256_xor_si256(_mm256_castpd_si256(r),
                                           _mm256_slli_epi64(_mm256_castpd_si256(shifted), 63)));
  const __m256d z = _mm256_mul_pd(r, r);
  __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(kP5), z, _mm256_set1_pd(kP4));
  p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(kP3));
  p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(kP2));
  p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(kP1));
  p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(kP0));
  const __m256d y = _mm256_fmadd_pd(_mm256_mul_pd(r, z), p, r);
  const __m256i low =
      _mm256_and_si256(_mm256_add_epi64(_mm256_castpd_si256(y), _mm256_set1_epi64x(kGuardShift)),
                       _mm256_set1_epi64x(kDroppedMask));
  near_midpoint = _mm256_cmpgt_epi64(_mm256_set1_epi64x(2 * kGuardUlps), low);
  return y;
}

// Eight lanes a step; lanes outside [0, one cycle] and lanes near a midpoint
// are redone with sin_f.
__attribute__((target("avx2,fma"))) void sine_batch_avx2(const float* x, float* out, uint32_t n) {
  const __m256i cycle_end = _mm256_set1_epi32(static_cast<int>(kCycleEndBits));
  const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (uint32_t i = 0; i < n; i += 8) {
    const uint32_t left = n - i;
    const __m256i lanes =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(left < 8 ? left : 8)), lane_index);
    const __m256 xs = _mm256_maskload_ps(x + i, lanes);
    const __m256i bits = _mm256_castps_si256(xs);
    const __m256i in_range = _mm256_cmpeq_epi32(_mm256_min_epu32(bits, cycle_end), bits);
    __m256i near_low;
    __m256i near_high;
    const __m256d y_low = sine4(_mm256_cvtps_pd(_mm256_castps256_ps128(xs)), near_low);
    const __m256d y_high = sine4(_mm256_cvtps_pd(_mm256_extractf128_ps(xs, 1)), near_high);
    _mm256_maskstore_ps(out + i, lanes,
                        _mm256_set_m128(_mm256_cvtpd_ps(y_high), _mm256_cvtpd_ps(y_low)));
    const unsigned redo =
        (static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(near_low))) |
         (static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(near_high))) << 4) |
         ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(in_range)))) &
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
    if (__builtin_expect(redo != 0, 0)) {
      for (uint32_t j = 0; j < 8; ++j)
        if ((redo >> j) & 1u) out[i + j] = sin_f(x[i + j]);
    }
  }
}

#endif

}  // namespace

// (A 16-lane AVX-512 kernel was faster alone but no faster in the engine:
// its wide multiply-adds slowed the rest of the loudest block as much as they
// saved.)
void sin_f_batch(KernelSet kernels, const float* x, float* out, uint32_t n) {
#if ZUMBAK_SINE_KERNELS
  if (kernels == KernelSet::avx2) return sine_batch_avx2(x, out, n);
#else
  (void)kernels;
#endif
  sine_batch_portable(x, out, n);
}

namespace float_math_detail {

std::span<const SineBatchKernel> sine_batch_kernels() {
  static const auto kernels = [] {
    std::array<SineBatchKernel, 2> list{};
    uint32_t count = 0;
    list[count++] = {"portable", sine_batch_portable};
#if ZUMBAK_SINE_KERNELS
    if (cpu_kernel_set() == KernelSet::avx2) list[count++] = {"avx2", sine_batch_avx2};
#endif
    return std::pair{list, count};
  }();
  return {kernels.first.data(), kernels.second};
}

}  // namespace float_math_detail

float exp_f(float x) {
  return static_cast<float>(std::exp(static_cast<double>(x)));
}

float pow_f(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace zumbak
