/*
 * Turns runs of peak-follower values into limiter gains, by one of three routes that a LimiterPath
 * names. limiter_path_for settles the path from the running C library and the kernel set; each run
 * function then looks up that path's three loops in runs_of and calls one of them. The two copied
 * routes share the same templates, instantiated with and without fused steps, while the third
 * calls the C library per value. Nothing here keeps state between calls.
 */
#include "lib/engine/limiter_gain.h"

#include <cstring>
#include <limits>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include "lib/engine/limiter_math.h"

#if defined(__x86_64__) && defined(__GNUC__)
// Lets the marked functions use AVX2 and FMA while the rest of the file stays at the baseline. The
// templates are always inlined, so they take on their caller's target and std::fma can become an
// instruction inside a vectorised loop.
#define ZUMBAK_FMA_TARGET [[gnu::target("avx2,fma")]]
#define ZUMBAK_HAS_FMA_BUILD 1
#else
#define ZUMBAK_HAS_FMA_BUILD 0
#endif

namespace zumbak {

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();

// One gain, for any peak. The copy only ever sees a peak it handles (at or
// above the quiet mark and finite); the rest take 1, or 0 for an infinite
// peak (the library's log10f gives infinity, and 10 to the minus infinity
// is 0).
template <bool Fused>
ZUMBAK_LANE_INLINE float gain_of(float peak, double log2_10) {
  const bool loud = peak >= kLimiterQuiet;
  const bool finite = peak <= kFloatMax;
  // Joined with & rather than && to keep the loop free of branches. Not-a-number fails both
  // comparisons, so it is replaced by 1 here and ends with gain 1.
  const float p = limiter_math::pick(loud & finite, peak, 1.0f);
  const float over = 20.0f * limiter_math::log10f<Fused>(p) + 1.0f;
  // A peak of 2 gives over = 7.02, an exponent of -0.333 and a gain of about 0.464. The largest
  // float gives about -36.7, still inside exp10f's bound.
  const float g = limiter_math::exp10f<Fused>(-0.95f * over / 20.0f, log2_10);
  // Peaks from 0.89 up to about 0.8913 count as loud but have no overshoot, so they keep gain 1.
  const float lim = limiter_math::pick(over > 0.0f, g, 1.0f);
  return limiter_math::pick(loud, limiter_math::pick(finite, lim, 0.0f), 1.0f);
}

template <bool Fused>
ZUMBAK_LANE_INLINE void gains(const float* peak, float* gain, uint32_t n) {
  const double log2_10 = limiter_math::log2_of_10<Fused>();
  for (uint32_t j = 0; j < n; ++j) gain[j] = gain_of<Fused>(peak[j], log2_10);
}

template <bool Fused>
ZUMBAK_LANE_INLINE void log10_run(const float* x, float* out, uint32_t n) {
  for (uint32_t j = 0; j < n; ++j) out[j] = limiter_math::log10f<Fused>(x[j]);
}

template <bool Fused>
ZUMBAK_LANE_INLINE void exp10_run(const float* y, float* out, uint32_t n) {
  const double log2_10 = limiter_math::log2_of_10<Fused>();
  for (uint32_t j = 0; j < n; ++j) out[j] = limiter_math::exp10f<Fused>(y[j], log2_10);
}

void gains_plain(const float* peak, float* gain, uint32_t n) {
  gains<false>(peak, gain, n);
}
void log10_plain(const float* x, float* out, uint32_t n) {
  log10_run<false>(x, out, n);
}
void exp10_plain(const float* y, float* out, uint32_t n) {
  exp10_run<false>(y, out, n);
}

#if ZUMBAK_HAS_FMA_BUILD
ZUMBAK_FMA_TARGET void gains_fused(const float* peak, float* gain, uint32_t n) {
  gains<true>(peak, gain, n);
}
ZUMBAK_FMA_TARGET void log10_fused(const float* x, float* out, uint32_t n) {
  log10_run<true>(x, out, n);
}
ZUMBAK_FMA_TARGET void exp10_fused(const float* y, float* out, uint32_t n) {
  exp10_run<true>(y, out, n);
}
#endif

void gains_library(const float* peak, float* gain, uint32_t n) {
  for (uint32_t j = 0; j < n; ++j)
    gain[j] = peak[j] >= kLimiterQuiet ? limiter_gain(peak[j]) : 1.0f;
}
void log10_library(const float* x, float* out, uint32_t n) {
  for (uint32_t j = 0; j < n; ++j) out[j] = std::log10(x[j]);
}
void exp10_library(const float* y, float* out, uint32_t n) {
  for (uint32_t j = 0; j < n; ++j) out[j] = std::pow(10.0f, y[j]);
}

using Run = void (*)(const float*, float*, uint32_t);

struct Runs {
  Run gains;
  Run log10;
  Run exp10;
};

// The runs of a path this CPU runs (the fused one only with the avx2 set).
Runs runs_of(LimiterPath path) {
#if ZUMBAK_HAS_FMA_BUILD
  if (path == LimiterPath::fused) return {gains_fused, log10_fused, exp10_fused};
#endif
  if (path == LimiterPath::plain) return {gains_plain, log10_plain, exp10_plain};
  return {gains_library, log10_library, exp10_library};
}

}  // namespace

bool c_library_is_the_one_copied() {
#if defined(__GLIBC__)
  // Asks the library loaded at run time, which can differ from the one built against.
  return std::strcmp(gnu_get_libc_version(), kCopiedLibraryVersion) == 0;
#else
  return false;
#endif
}

LimiterPath limiter_path_for(KernelSet kernels) {
  // Tested before the kernel set: on another C library even avx2 kernels take the library path.
  if (!c_library_is_the_one_copied()) return LimiterPath::library;
#if ZUMBAK_HAS_FMA_BUILD
  if (kernels == KernelSet::avx2) return LimiterPath::fused;
#endif
  return LimiterPath::plain;
}

LimiterPath limiter_path() {
  return limiter_path_for(chosen_kernel_set());
}

void limiter_gains(LimiterPath path, const float* peak, float* gain, uint32_t n) {
  runs_of(path).gains(peak, gain, n);
}

void limiter_log10_run(LimiterPath path, const float* x, float* out, uint32_t n) {
  runs_of(path).log10(x, out, n);
}

void limiter_exp10_run(LimiterPath path, const float* y, float* out, uint32_t n) {
  runs_of(path).exp10(y, out, n);
}

}  // namespace zumbak
