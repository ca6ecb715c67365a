#pragma once

#include <cstdint>

namespace zumbak {

enum class FilterType : uint8_t { LowPass, HighPass, BandPass };

// One second-order section in direct form I, designed with the Web Audio
// BiquadFilterNode formulas. Coefficients are already divided by a0.
//
// Low-pass and high-pass read their Q the Web Audio way, as decibels
// (sqrt(1/2) dB), so at the cut-off they pass 10^(0.7071/20) = +0.71 dB
// rather than -3 dB. The band-pass peaks at 0 dB at its centre, with its
// -3 dB points one bandwidth f/Q apart.
struct Biquad {
  float a1 = 0.0f;
  float a2 = 0.0f;
  float x1 = 0.0f;
  float x2 = 0.0f;
  float y1 = 0.0f;
  float y2 = 0.0f;
  float b0 = 0.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;

  // Sets the coefficients and clears the history. The frequency is limited to
  // 0.49 x sample_rate (a frequency that is not a number takes the limit);
  // q is read by the band-pass only.
  void design(FilterType type, float hz, float q, float sample_rate);

  float process(float x) {
    const float y = ((b0 * x + b1 * x1) + b2 * x2) - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

}  // namespace zumbak
