#pragma once

// Single-precision maths for the voices, the same on every platform and in
// every build (no library variant picked by the CPU decides a sample): each
// function evaluates in double precision and rounds once to float. sin_f and
// cos_f give the correctly rounded result for every float from 0 to 2 pi
// (checked exhaustively); exp_f and pow_f round the library's double result,
// so they are correctly rounded unless the exact value lies within about
// 1e-16 (relative) of a rounding boundary.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "voices/dsp/kernels.h"

namespace zumbak {

namespace float_math_detail {

inline constexpr double kPi = 3.14159265358979323846;

// Taylor series, summed far past double precision; compile time only.
constexpr double series_sin(double a) {
  double term = a;
  double sum = a;
  for (int n = 1; n < 30; ++n) {
    term *= -a * a / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

constexpr double series_cos(double a) {
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n < 30; ++n) {
    term *= -a * a / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}

// sin(j pi / 32) for j = 0 to 63; cos(j pi / 32) is entry j + 16.
constexpr std::array<double, 64> make_sine_table() {
  std::array<double, 64> table{};
  for (int j = 0; j < 64; ++j) {
    const int m = j % 16;
    // Within the quadrant: the series of the nearer end, for accuracy.
    const double s = m <= 8 ? series_sin(m * kPi / 32.0) : series_cos((16 - m) * kPi / 32.0);
    const double c = m <= 8 ? series_cos(m * kPi / 32.0) : series_sin((16 - m) * kPi / 32.0);
    const int quadrant = j / 16;
    table[j] = quadrant == 0 ? s : quadrant == 1 ? c : quadrant == 2 ? -s : -c;
  }
  return table;
}

inline constexpr std::array<double, 64> kSineTable = make_sine_table();

// pi / 32 in two parts; the first has 33 significant bits, so k x kStepHigh
// is exact for every k below 2^20.
inline constexpr double kStepHigh = 0.09817477042088285;
inline constexpr double kStepLow = 3.79818781656637e-12;
inline constexpr double kStepsPerRadian = 32.0 / kPi;

// Arguments from 0 up to here take the table path.
inline constexpr double kTableLimit = 32768.0;

// d = k pi/32 + r with |r| <= pi/64, for 0 <= d < kTableLimit: the table
// entry j = k mod 64 and short series for sin r and cos r (truncation below
// 1e-18).
struct Reduced {
  uint32_t j;
  double sin_r;
  double cos_r;
};

inline Reduced reduce(double d) {
  const int32_t k = static_cast<int32_t>(d * kStepsPerRadian + 0.5);
  const double kd = static_cast<double>(k);
  const double r = (d - kd * kStepHigh) - kd * kStepLow;
  const double z = r * r;
  const double sin_r =
      r + r * z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0))));
  const double cos_r =
      1.0 + z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0))));
  return {static_cast<uint32_t>(k) & 63u, sin_r, cos_r};
}

// sin(k pi/32) cos r + cos(k pi/32) sin r.
inline double table_sine(double d) {
  const Reduced x = reduce(d);
  return kSineTable[x.j] * x.cos_r + kSineTable[(x.j + 16u) & 63u] * x.sin_r;
}

// cos(k pi/32) cos r - sin(k pi/32) sin r.
inline double table_cosine(double d) {
  const Reduced x = reduce(d);
  return kSineTable[(x.j + 16u) & 63u] * x.cos_r - kSineTable[x.j] * x.sin_r;
}

}  // namespace float_math_detail

inline float sin_f(float x) {
  using namespace float_math_detail;
  const double d = x;
  if (d >= 0.0 && d < kTableLimit) return static_cast<float>(table_sine(d));
  if (d < 0.0 && d > -kTableLimit) return static_cast<float>(-table_sine(-d));
  return static_cast<float>(std::sin(d));
}

inline float cos_f(float x) {
  using namespace float_math_detail;
  const double d = std::fabs(static_cast<double>(x));
  if (d < kTableLimit) return static_cast<float>(table_cosine(d));
  return static_cast<float>(std::cos(d));
}

// out[i] = sin_f(x[i]) for i < n, several at a time. With the avx2 set,
// arguments from 0 to 6.2831855 take a vector kernel; every kernel gives
// exactly sin_f's results.
void sin_f_batch(KernelSet kernels, const float* x, float* out, uint32_t n);

namespace float_math_detail {

struct SineBatchKernel {
  const char* name;
  void (*run)(const float* x, float* out, uint32_t n);
};

// Every batch kernel this processor can run, the portable one first, so that
// checks can compare each with sin_f.
std::span<const SineBatchKernel> sine_batch_kernels();

}  // namespace float_math_detail

// Set-up only (once per trigger or design), so out of line.
float exp_f(float x);
float pow_f(float base, float exponent);

}  // namespace zumbak
