#pragma once
// The mixing stage after the voice sum, per sample in 32-bit float: the
// master gain glides toward `master` with a 10 ms time constant and snaps
// onto it once within 0.000001; a peak follower (instant attack, 50 ms
// release) drives a 20:1 limiter whose threshold is -1 dBFS; the result is
// held within -1 and 1.

#include <bit>
#include <cmath>
#include <cstdint>

namespace zumbak {

struct MixCoefficients {
  float gain = 0.0f;  // 1 - exp(-1 / (0.01 x rate)): the 10 ms master glide
  float peak = 0.0f;  // 1 - exp(-1 / (0.05 x rate)): the 50 ms peak release
};

inline MixCoefficients mix_coefficients(float sample_rate) {
  return {1.0f - std::exp(-1.0f / (0.01f * sample_rate)),
          1.0f - std::exp(-1.0f / (0.05f * sample_rate))};
}

inline constexpr float kGainSnap = 0.000001f;
inline constexpr float kPeakFloor = 0.000001f;

// Below this peak the limiter provably leaves the sample alone: for every
// float peak under it, 20 log10(max(peak, 0.000001)) + 1 is negative (the
// threshold itself is 10^(-1/20), about 0.8913). Skipping the logarithm here
// changes no sample.
inline constexpr float kLimiterQuiet = 0.89f;

// Limiter gain for a follower value: 1 at or below -1 dBFS; above it, 95% of
// the overshoot in decibels is taken away.
inline float limiter_gain(float peak) {
  const float over = 20.0f * std::log10(peak > kPeakFloor ? peak : kPeakFloor) + 1.0f;
  return over > 0.0f ? std::pow(10.0f, -0.95f * over / 20.0f) : 1.0f;
}

// x held within -1 and 1; not-a-number gives silence rather than reaching
// the host.
inline float hold_unit(float x) {
  const float low = x > -1.0f ? x : -1.0f;
  const float held = low < 1.0f ? low : 1.0f;
  return x == x ? held : 0.0f;
}

struct OutputStage {
  float master_gain;
  float peak;
  float master;  // the block's target gain
  MixCoefficients coef;
  // The glide has reached a value that its own step leaves unchanged (the
  // target, or a float just short of it); within the block it stays there.
  bool gain_at_rest = false;

  // The glide's next value.
  float glide(float g) const {
    g = g + (master - g) * coef.gain;
    return std::fabs(master - g) < kGainSnap ? master : g;
  }

  // The follower's next value for one |y|. A sample that is not a number
  // leaves it as it was, so one bad sample cannot switch the limiter off
  // for good.
  float follow(float p, float a) const {
    if (a == a) {
      p = p + (a - p) * coef.peak;
      p = p > a ? p : a;
    }
    if (p < kPeakFloor) [[unlikely]] {
      p = 0.0f;
    }
    return p;
  }

  // One output sample from one voice sum.
  float process(float sum) {
    if (!gain_at_rest) {
      const float g = glide(master_gain);
      gain_at_rest = std::bit_cast<uint32_t>(g) == std::bit_cast<uint32_t>(master_gain);
      master_gain = g;
    }
    const float y = sum * master_gain;
    peak = follow(peak, std::fabs(y));
    const float lim = peak < kLimiterQuiet ? 1.0f : limiter_gain(peak);
    return hold_unit(y * lim);
  }

  // out[j] = process(sum[j]) for j < n, in order.
  void process_run(const float* sum, float* out, uint32_t n) {
    for (uint32_t j = 0; j < n; ++j) out[j] = process(sum[j]);
  }
};

}  // namespace zumbak
