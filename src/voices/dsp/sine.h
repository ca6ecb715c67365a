#pragma once

#include <cmath>
#include <cstdint>

#include "voices/dsp/float_math.h"

namespace zumbak {

// 2 pi in single precision.
inline constexpr float kTwoPi = 6.2831855f;

// x - trunc(x): the fractional part that keeps a phase in [0, 1).
inline float frac(float x) {
  // Below 2^23 in magnitude the integer conversion truncates exactly; NaN and
  // larger values take the library path.
  if (std::fabs(x) < 8388608.0f) return x - static_cast<float>(static_cast<int32_t>(x));
  return x - std::trunc(x);
}

// A sine oscillator's output at `phase` cycles: sin(2 pi x phase), the
// product rounded to float first.
inline float sine_at(float phase) {
  return sin_f(kTwoPi * phase);
}

}  // namespace zumbak
