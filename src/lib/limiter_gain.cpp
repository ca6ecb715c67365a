#include "lib/limiter_gain.h"

#include <bit>
#include <iterator>
#include <limits>

#include "lib/limiter_math.h"

#if defined(__x86_64__) && defined(__GNUC__)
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
  const float p = limiter_math::pick(loud & finite, peak, 1.0f);
  const float over = 20.0f * limiter_math::log10f<Fused>(p) + 1.0f;
  const float g = limiter_math::exp10f<Fused>(-0.95f * over / 20.0f, log2_10);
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

void gains_plain(const float* peak, float* gain, uint32_t n) { gains<false>(peak, gain, n); }
void log10_plain(const float* x, float* out, uint32_t n) { log10_run<false>(x, out, n); }
void exp10_plain(const float* y, float* out, uint32_t n) { exp10_run<false>(y, out, n); }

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
  for (uint32_t j = 0; j < n; ++j) gain[j] = peak[j] >= kLimiterQuiet ? limiter_gain(peak[j]) : 1.0f;
}
void log10_library(const float* x, float* out, uint32_t n) {
  for (uint32_t j = 0; j < n; ++j) out[j] = std::log10(x[j]);
}
void exp10_library(const float* y, float* out, uint32_t n) {
  for (uint32_t j = 0; j < n; ++j) out[j] = std::pow(10.0f, y[j]);
}

bool cpu_has_fma() {
#if ZUMBAK_HAS_FMA_BUILD
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

using Run = void (*)(const float*, float*, uint32_t);

struct Runs {
  Run gains;
  Run log10;
  Run exp10;
};

Runs runs_of(LimiterPath path) {
#if ZUMBAK_HAS_FMA_BUILD
  if (path == LimiterPath::fused && cpu_has_fma()) return {gains_fused, log10_fused, exp10_fused};
#endif
  if (path == LimiterPath::plain) return {gains_plain, log10_plain, exp10_plain};
  return {gains_library, log10_library, exp10_library};
}

// Peaks at the edges of the reference's paths: the quiet mark, the
// threshold, powers of two (where the logarithm's reduction gives exactly
// 1), the largest float.
constexpr float kEdgePeaks[] = {
    0.89f, 0.8912509f, 0.8912510f, 1.0f, 1.0000001f, 2.0f, 10.0f, 1e30f, kFloatMax,
};

// Whether the run gives the library's gains on the edge peaks and on a
// geometric walk from the quiet mark to the largest float. Another library
// (a newer glibc's log10f is correctly rounded, for one) differs on a good
// share of such a walk.
bool agrees_with_library(Run run) {
  constexpr uint32_t kWalk = 1024;
  float peak[kWalk + std::size(kEdgePeaks)];
  const double step = std::pow(static_cast<double>(kFloatMax) / kLimiterQuiet, 1.0 / (kWalk - 1));
  double p = kLimiterQuiet;
  for (uint32_t j = 0; j < kWalk; ++j, p *= step) {
    peak[j] = static_cast<float>(std::fmin(p, static_cast<double>(kFloatMax)));
  }
  for (uint32_t j = 0; j < std::size(kEdgePeaks); ++j) peak[kWalk + j] = kEdgePeaks[j];
  float ours[std::size(peak)];
  float theirs[std::size(peak)];
  run(peak, ours, std::size(peak));
  gains_library(peak, theirs, std::size(peak));
  for (uint32_t j = 0; j < std::size(peak); ++j) {
    if (std::bit_cast<uint32_t>(ours[j]) != std::bit_cast<uint32_t>(theirs[j])) return false;
  }
  return true;
}

LimiterPath choose_path() {
  if (cpu_has_fma() && agrees_with_library(runs_of(LimiterPath::fused).gains)) {
    return LimiterPath::fused;
  }
  if (agrees_with_library(runs_of(LimiterPath::plain).gains)) return LimiterPath::plain;
  return LimiterPath::library;
}

// Zero before start-up has run, which is the library path: a gain asked
// for during another file's start-up is still right.
const LimiterPath chosen_path = choose_path();
const Run chosen_gains = runs_of(chosen_path).gains;

}  // namespace

void limiter_gains(const float* peak, float* gain, uint32_t n) {
  const Run run = chosen_gains;
  (run != nullptr ? run : gains_library)(peak, gain, n);
}

LimiterPath limiter_path() { return chosen_path; }

void limiter_log10_run(LimiterPath path, const float* x, float* out, uint32_t n) {
  runs_of(path).log10(x, out, n);
}

void limiter_exp10_run(LimiterPath path, const float* y, float* out, uint32_t n) {
  runs_of(path).exp10(y, out, n);
}

void limiter_gains_with(LimiterPath path, const float* peak, float* gain, uint32_t n) {
  runs_of(path).gains(peak, gain, n);
}

}  // namespace zumbak
