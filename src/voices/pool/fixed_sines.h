#pragma once

// The samples of the sines whose frequency never moves (the snare's two, the
// rim shot's two, the claves'), worked out once per sample rate. Each such
// sine starts from phase 0 at every trigger and steps by the same amount
// every sample, so its samples depend on the rate and the position alone:
// the table holds them from the trigger to the end of the voice, exactly as
// the oscillator computes them.
//
// Built away from the audio thread (it allocates); read-only afterwards, so
// any number of engines may share one.

#include <array>
#include <cstdint>
#include <vector>

#include "voices/pool/pool_lanes.h"

namespace zumbak {

class FixedSines {
 public:
  explicit FixedSines(float sample_rate);

  float sample_rate() const { return rate_; }

  // The samples of sine lane `lane` from its trigger on, or nullptr where
  // the lane's frequency glides.
  const float* row(int lane) const {
    return row_[lane] < 0 ? nullptr : values_.data() + row_[lane];
  }

  // How many samples row(lane) holds.
  uint32_t length(int lane) const { return length_[lane]; }

 private:
  float rate_;
  std::vector<float> values_;
  std::array<int32_t, pool::kSineLanes.size()> row_{};
  std::array<uint32_t, pool::kSineLanes.size()> length_{};
};

}  // namespace zumbak
