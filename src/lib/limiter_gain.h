#pragma once
// The output limiter's gain for a peak-follower value: 1 at or below
// -1 dBFS; above it, 95% of the overshoot in decibels is taken away. One
// value at a time through the C library (the reference), or a run at a time
// through our own copy of the library's arithmetic, which gives the same
// floats bit for bit.

#include <cmath>
#include <cstdint>

#include "voices/kernels.h"

namespace zumbak {

inline constexpr float kPeakFloor = 0.000001f;

// Below this peak the limiter provably leaves the sample alone: for every
// float peak under it, 20 log10(max(peak, 0.000001)) + 1 is negative (the
// threshold itself is 10^(-1/20), about 0.8913). Skipping the logarithm here
// changes no sample.
inline constexpr float kLimiterQuiet = 0.89f;

// The reference: the gain through the C library's log10f and powf.
inline float limiter_gain(float peak) {
  const float over = 20.0f * std::log10(peak > kPeakFloor ? peak : kPeakFloor) + 1.0f;
  return over > 0.0f ? std::pow(10.0f, -0.95f * over / 20.0f) : 1.0f;
}

// How limiter_gains works. The C library picks a build of logf and powf when
// it loads; for each kernel set we pick, once per process, the copy whose
// results agree with it on a probe of peaks, and fall back to calling the
// library per value when neither copy does (another library, or another
// version).
enum class LimiterPath : uint8_t {
  library,  // the C library per value
  plain,    // our copy, every product and sum rounded on its own
  fused,    // our copy with the library's fused multiply-adds (the avx2 set only)
};
LimiterPath limiter_path_for(KernelSet kernels);

// The path of the kernel set the plug-in runs with.
LimiterPath limiter_path();

// gain[j] = (peak[j] >= kLimiterQuiet ? limiter_gain(peak[j]) : 1), bit for
// bit, for j < n, through a path limiter_path_for gave. Real-time safe.
void limiter_gains(LimiterPath path, const float* peak, float* gain, uint32_t n);

// The copies on their own, for checking them against the library:
// out[j] = log10f(x[j]) for finite x[j] >= kLimiterQuiet, and
// out[j] = powf(10, y[j]) for y[j] in [-40, 0), through the given copy
// (library calls the C library itself). Like limiter_gains, for a path
// limiter_path_for gave: the fused one only where the CPU has AVX2 and FMA.
void limiter_log10_run(LimiterPath path, const float* x, float* out, uint32_t n);
void limiter_exp10_run(LimiterPath path, const float* y, float* out, uint32_t n);

}  // namespace zumbak
