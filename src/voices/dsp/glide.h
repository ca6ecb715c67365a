#pragma once

namespace zumbak {

// Exponential pitch glide: each step covers the share `coef` of the distance
// to `target_hz`. It approaches the target but never overshoots it.
struct Glide {
  float hz;
  float target_hz;
  float coef;

  // Returns the frequency for this sample's phase advance, then glides.
  float next() {
    const float current = hz;
    hz = hz + (target_hz - hz) * coef;
    return current;
  }
};

}  // namespace zumbak
