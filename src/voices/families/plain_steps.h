#pragma once

// The recipes' primitives on the voice record itself, one sample at a time:
// what each recipe's plain sample() is written with. Plain on purpose: this
// is the reference that the pool renderer is held to, bit for bit.

#include <array>
#include <cstddef>

#include "voices/dsp/glide.h"
#include "voices/dsp/noise.h"
#include "voices/dsp/sine.h"
#include "voices/dsp/square_bank.h"
#include "voices/dsp/timing.h"
#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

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

// One sample's parts as a plain recipe works them out, for its family's
// mixing formula: each envelope segment's gain, each sine's value, each
// filter section's output, and where the voice stands against its marks.
// The pool renderer hands the same formula a row of its lanes instead.
struct PlainSample {
  const DrumVoice& voice;
  const VoiceParts& parts;
  std::array<float, 3> gains{};     // env_a, env_b, env_c
  std::array<float, 2> sines{};     // phase 0, phase 1
  std::array<float, 3> filtered{};  // filter_1, filter_2, filter_3

  float env(int segment) const { return gains[static_cast<std::size_t>(segment)]; }
  float sine(int i) const { return sines[static_cast<std::size_t>(i)]; }
  float filter(int section) const { return filtered[static_cast<std::size_t>(section - 1)]; }
  uint32_t position() const { return voice.position; }
  uint32_t mark(int m) const {
    return samples(parts.marks_s[static_cast<std::size_t>(m)], voice.sample_rate);
  }
  bool before(int m) const { return position() < mark(m); }
  float level() const { return voice.level; }
};

}  // namespace zumbak
