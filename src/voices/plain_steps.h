#pragma once

// The recipes' primitives on the voice record itself, one sample at a time:
// what each recipe's next_sample() is written with. Plain on purpose: this
// is the reference that the pool renderer is held to, bit for bit.

#include <array>
#include <cstddef>

#include "voices/drum_voice.h"
#include "voices/glide.h"
#include "voices/noise.h"
#include "voices/sine.h"
#include "voices/square_bank.h"

namespace zumbak {

// sin(2 pi x phase i), then the phase advances by hz / sample_rate.
inline float fixed_sine(DrumVoice& v, std::size_t i, float hz) {
  const float s = sine_at(v.phase[i]);
  v.phase[i] = frac(v.phase[i] + hz / v.sample_rate);
  return s;
}

// sin(2 pi x the first phase), then the phase advances by the glide's
// frequency before the glide step.
inline float gliding_sine(DrumVoice& v) {
  const float s = sine_at(v.phase[0]);
  Glide glide{v.pitch_hz, v.pitch_target_hz, v.pitch_coef};
  v.phase[0] = frac(v.phase[0] + glide.next() / v.sample_rate);
  v.pitch_hz = glide.hz;
  return s;
}

// The voice's next noise sample, in [-1, 1).
inline float noise(DrumVoice& v) {
  Noise generator{v.noise_state};
  const float x = generator.next();
  v.noise_state = generator.state;
  return x;
}

// The sum of the first N squares of the bank, each phase advancing after it
// is read.
template <std::size_t N>
float square_sum(DrumVoice& v) {
  SquareBank<N> bank{};
  for (std::size_t i = 0; i < N; ++i) {
    bank.phase[i] = v.phase[i];
    bank.dt[i] = v.osc_hz[i] / v.sample_rate;
  }
  const float sum = bank.sum();
  for (std::size_t i = 0; i < N; ++i) v.phase[i] = bank.phase[i];
  return sum;
}

}  // namespace zumbak
