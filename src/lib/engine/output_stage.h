#pragma once
// The mixing stage after the voice sum, per sample in 32-bit float: the
// master gain glides toward `master` with a 10 ms time constant and snaps
// onto it once within 0.000001; a peak follower (instant attack, 50 ms
// release) drives a 20:1 limiter whose threshold is -1 dBFS; the result is
// held within -1 and 1.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "lib/engine/limiter_gain.h"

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
  LimiterPath limiter = limiter_path();  // the engine's, handed down from the plug-in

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

  // Moves the master gain one sample on.
  void step_gain() {
    if (!gain_at_rest) {
      const float g = glide(master_gain);
      gain_at_rest = std::bit_cast<uint32_t>(g) == std::bit_cast<uint32_t>(master_gain);
      master_gain = g;
    }
  }

  // One output sample from one voice sum: the reference for process_run.
  float process(float sum) {
    step_gain();
    const float y = sum * master_gain;
    peak = follow(peak, std::fabs(y));
    const float lim = peak < kLimiterQuiet ? 1.0f : limiter_gain(peak);
    return hold_unit(y * lim);
  }

  // out[j] = process(sum[j]) for j < n, in order, bit for bit. The glide
  // and the follower run sample by sample first; the limiter's gains then
  // come a run at a time, and only for runs that reach the quiet mark.
  void process_run(const float* sum, float* out, uint32_t n) {
    constexpr uint32_t kRun = 256;
    float y[kRun];
    float peaks[kRun];
    float lim[kRun];
    for (uint32_t done = 0; done < n;) {
      const uint32_t m = std::min(n - done, kRun);
      bool loud = false;
      for (uint32_t j = 0; j < m; ++j) {
        step_gain();
        y[j] = sum[done + j] * master_gain;
        peak = follow(peak, std::fabs(y[j]));
        peaks[j] = peak;
        loud |= peak >= kLimiterQuiet;
      }
      if (loud) {
        limiter_gains(limiter, peaks, lim, m);
        for (uint32_t j = 0; j < m; ++j) out[done + j] = hold_unit(y[j] * lim[j]);
      } else {
        for (uint32_t j = 0; j < m; ++j) out[done + j] = hold_unit(y[j]);
      }
      done += m;
    }
  }
};

}  // namespace zumbak
