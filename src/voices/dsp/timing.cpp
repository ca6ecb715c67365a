/*
 * Turns times in seconds into per-sample smoothing coefficients and sample counts.
 */
#include "voices/dsp/timing.h"

#include <cmath>

#include "voices/dsp/float_math.h"

namespace zumbak {

float time_coef(float tau, float sample_rate) {
  return 1.0f - exp_f(-1.0f / (tau * sample_rate));
}

uint32_t samples(float seconds, float sample_rate) {
  const float rounded = std::round(seconds * sample_rate);
  if (!(rounded > 0.0f)) return 0;  // negative, zero or NaN
  // Casting a float of 2^32 or more to uint32_t is undefined.
  if (rounded >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(rounded);
}

}  // namespace zumbak
