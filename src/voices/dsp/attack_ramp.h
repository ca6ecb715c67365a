#pragma once

#include <algorithm>
#include <cstdint>

namespace zumbak {

// A 1 ms linear fade-in: position / (0.001 x sample_rate), held at 1 from
// then on. 0 at position 0.
struct AttackRamp {
  static constexpr float kSeconds = 0.001f;
  float ramp_samples;

  explicit AttackRamp(float sample_rate) : ramp_samples(kSeconds * sample_rate) {}

  float at(uint32_t position) const {
    const float p = static_cast<float>(position);
    // From ramp_samples on, p / ramp_samples is at least 1: no division needed.
    if (!(p < ramp_samples)) return 1.0f;
    return std::min(p / ramp_samples, 1.0f);
  }
};

}  // namespace zumbak
