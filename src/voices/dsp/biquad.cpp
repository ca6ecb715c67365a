/*
 * Computes one filter section's coefficients from a cut-off or centre frequency, scaled by 1/a0 so
 * that process() needs no division.
 */
#include "voices/dsp/biquad.h"

#include <cmath>

#include "voices/dsp/float_math.h"
#include "voices/dsp/sine.h"

namespace zumbak {

namespace {
// 2 x 10^(Q_dB / 20) with Q_dB = sqrt(1/2): Web Audio's default Q of its
// low-pass and high-pass filters, read in decibels.
constexpr float kDecibelQDivisor = 2.1696284f;
}  // namespace

void Biquad::design(FilterType type, float hz, float q, float sample_rate) {
  const float limit = 0.49f * sample_rate;
  if (!(hz <= limit)) hz = limit;
  const float w0 = kTwoPi * hz / sample_rate;
  const float c = cos_f(w0);
  // Only the band-pass divides by q, so q must not be 0 there.
  const float divisor = type == FilterType::BandPass ? 2.0f * q : kDecibelQDivisor;
  const float alpha = sin_f(w0) / divisor;
  const float a0 = 1.0f + alpha;
  a1 = -2.0f * c / a0;
  a2 = (1.0f - alpha) / a0;
  switch (type) {
    case FilterType::LowPass:
      // At a quarter of the sample rate c is about 0 and alpha 0.461, so b0 = 0.5 / 1.461 = 0.342.
      b0 = (1.0f - c) * 0.5f / a0;
      b1 = (1.0f - c) / a0;
      b2 = b0;
      break;
    case FilterType::HighPass:
      b0 = (1.0f + c) * 0.5f / a0;
      b1 = -(1.0f + c) / a0;
      b2 = b0;
      break;
    case FilterType::BandPass:
      b0 = alpha / a0;
      b1 = 0.0f;
      b2 = -alpha / a0;
      break;
  }
  // A redesign in mid-signal restarts from silence.
  x1 = x2 = y1 = y2 = 0.0f;
}

}  // namespace zumbak
