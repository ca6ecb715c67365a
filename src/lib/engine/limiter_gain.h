#pragma once
// The output limiter's gain for a peak-follower value: 1 at or below
// -1 dBFS; above it, 95% of the overshoot in decibels is taken away. One
// value at a time through the C library (the reference), or a run at a time
// through our own copy of the library's arithmetic, which gives the same
// floats bit for bit.

#include <cmath>
#include <cstdint>

#include "voices/dsp/kernels.h"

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

// How limiter_gains works. Our copies repeat the arithmetic of one C
// library's log10f and powf, glibc 2.36 (Debian 12), which picks its build
// with fused multiply-adds where the CPU has them: the fused copy goes with
// the avx2 kernel set, the plain one with the portable set. With any other C
// library the gain is asked of the library per value. The tests hold each
// copy to the library it was copied from, value by value.
enum class LimiterPath : uint8_t {
  library,  // the C library per value
  plain,    // our copy, every product and sum rounded on its own
  fused,    // our copy with the library's fused multiply-adds (the avx2 set only)
};

inline constexpr char kCopiedLibraryVersion[] = "2.36";

// Whether the process runs on the C library our copies were taken from.
bool c_library_is_the_one_copied();

// The path for a kernel set, as said above: the copy of that set where the
// C library is the one copied, the library itself elsewhere.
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
