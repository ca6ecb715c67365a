#pragma once

#include <cmath>

namespace zumbak {

// One exponential envelope segment, like Web Audio's setTargetAtTime: every
// step covers the share `coef` of the remaining distance to `target`. With
// coef = time_coef(tau, rate) the distance falls to 1/e in tau seconds.
struct Envelope {
  float value = 0.0f;
  float target = 0.0f;
  float coef = 0.0f;

  // Returns the gain for this sample, then steps toward the target.
  float next() {
    const float current = value;
    value = value + (target - value) * coef;
    return current;
  }

  // Heading for silence and already below one millionth: the condition the
  // completion test asks of every segment of a voice.
  bool settled() const { return target == 0.0f && std::fabs(value) < 0.000001f; }
};

}  // namespace zumbak
