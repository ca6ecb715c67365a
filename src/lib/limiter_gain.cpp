#include "lib/limiter_gain.h"

#include <algorithm>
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

// Peaks at the edges of the reference's paths: the quiet mark, the
// threshold, powers of two (where the logarithm's reduction gives exactly
// 1), the largest float.
constexpr float kEdgePeaks[] = {
    0.89f, 0.8912509f, 0.8912510f, 1.0f, 1.0000001f, 2.0f, 10.0f, 1e30f, kFloatMax,
};

// Whether ours gives the same floats as theirs on the n inputs input(j).
template <typename Input>
bool same_floats(Run ours, Run theirs, uint32_t n, Input input) {
  constexpr uint32_t kBatch = 256;
  float in[kBatch];
  float a[kBatch];
  float b[kBatch];
  for (uint32_t done = 0; done < n; done += kBatch) {
    const uint32_t m = std::min(n - done, kBatch);
    for (uint32_t j = 0; j < m; ++j) in[j] = input(done + j);
    ours(in, a, m);
    theirs(in, b, m);
    for (uint32_t j = 0; j < m; ++j) {
      if (std::bit_cast<uint32_t>(a[j]) != std::bit_cast<uint32_t>(b[j])) return false;
    }
  }
  return true;
}

// Whether our runs give the library's floats on a probe: the edge peaks,
// peaks evenly spread over the floats from the quiet mark to 16, a
// geometric walk on to the largest float, and powers from -36.7 to 0.
// Another library (a newer glibc's log10f is correctly rounded, for one)
// differs on a good share of these; a slip in our copy may not, which the
// tests catch on every float.
bool agrees_with_library(const Runs& ours) {
  constexpr uint32_t kEven = 3072;
  constexpr uint32_t kWalk = 1024;
  constexpr uint32_t kEdges = static_cast<uint32_t>(std::size(kEdgePeaks));
  constexpr uint32_t kPeaks = kEdges + kEven + kWalk;
  constexpr uint32_t kPowers = 2048;
  const uint32_t from = std::bit_cast<uint32_t>(kLimiterQuiet);
  const uint32_t even_step = (std::bit_cast<uint32_t>(16.0f) - from) / kEven;
  const auto peak = [&](uint32_t j) {
    if (j < kEdges) return kEdgePeaks[j];
    j -= kEdges;
    if (j < kEven) return std::bit_cast<float>(from + even_step * j);
    const double t = (j - kEven) / (kWalk - 1.0);
    return static_cast<float>(std::fmin(16.0 * std::pow(kFloatMax / 16.0, t), kFloatMax));
  };
  const auto power = [](uint32_t j) { return static_cast<float>(-36.7 * (j + 0.5) / kPowers); };
  const Runs library = runs_of(LimiterPath::library);
  return same_floats(ours.gains, library.gains, kPeaks, peak) &&
         same_floats(ours.log10, library.log10, kPeaks, peak) &&
         same_floats(ours.exp10, library.exp10, kPowers, power);
}

LimiterPath choose_path(KernelSet kernels) {
  if (kernels == KernelSet::avx2 && agrees_with_library(runs_of(LimiterPath::fused)))
    return LimiterPath::fused;
  if (agrees_with_library(runs_of(LimiterPath::plain))) return LimiterPath::plain;
  return LimiterPath::library;
}

}  // namespace

LimiterPath limiter_path_for(KernelSet kernels) {
  static const LimiterPath portable = choose_path(KernelSet::portable);
  if (kernels == KernelSet::portable) return portable;
  static const LimiterPath avx2 = choose_path(KernelSet::avx2);
  return avx2;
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
