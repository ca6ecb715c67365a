#pragma once
// The tempo knob is a logarithmic position x in 0..1: 30 x 10^x beats per
// minute, so 0 is 30 BPM, 1 is 300 BPM and the default (log10 4) is 120 BPM.

#include <cmath>

namespace zumbak {

// The float nearest to log10 4, the 120 BPM default position.
inline constexpr float kTempoDefault = 0.60206002f;

// Beats per minute of tempo position x, computed in 32-bit float.
inline float tempo_bpm(double x) {
  return 30.0f * std::pow(10.0f, static_cast<float>(x));
}

}  // namespace zumbak
