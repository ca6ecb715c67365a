#pragma once

// A sine oscillator read one sample at a time but computed a chunk at a time:
// prepare(n) works out the phases of the next n samples (the sequential part)
// and then all n sines together (the costly part, vectorised). next() hands
// out the samples in order; phase_now() is the phase after the samples read
// so far, exactly as if each had been computed on its own.

#include <array>
#include <cstdint>

#include "voices/float_math.h"
#include "voices/glide.h"
#include "voices/sine.h"

namespace zumbak {

inline constexpr uint32_t kSineChunk = 64;

// frac(x) for x in [0, 2), without the integer round trip: a phase plus a
// step below one cycle only ever needs one cycle taken off, and rarely.
inline float wrap_phase(float x) {
  if (__builtin_expect(x >= 1.0f, 0)) x -= 1.0f;
  return x;
}

// True when every step of the chunk is below one cycle (and the phase starts
// in [0, 1]), so that wrap_phase() gives frac() exactly.
inline bool wraps_once(float phase, float max_step) {
  return phase >= 0.0f && phase <= 1.0f && max_step >= 0.0f && max_step < 1.0f;
}

struct SineStream {
  std::array<float, kSineChunk> value;
  std::array<float, kSineChunk + 1> phase;  // phase[j]: before sample j
  uint32_t read = 0;
  float step;  // cycles per sample: frequency / sample rate

  SineStream(float start_phase, float step_cycles) : step(step_cycles) { phase[0] = start_phase; }

  // `beside(j)` runs in the same loop as the phase steps, for work of the
  // recipe's own that does not need the sine (its latency then overlaps).
  template <class Beside = decltype([](uint32_t) {})>
  void prepare(uint32_t n, Beside beside = {}) {
    std::array<float, kSineChunk> argument;
    float p = phase[read];
    if (wraps_once(p, step)) {
      p = phase_steps(p, n, argument, beside, [this](float x) { return wrap_phase(x + step); });
    } else {
      p = phase_steps(p, n, argument, beside, [this](float x) { return frac(x + step); });
    }
    phase[n] = p;
    sin_f_batch(chosen_kernel_set(), argument.data(), value.data(), n);
    read = 0;
  }

  float next() { return value[read++]; }
  float phase_now() const { return phase[read]; }

 private:
  template <class Beside, class Advance>
  float phase_steps(float p, uint32_t n, std::array<float, kSineChunk>& argument, Beside& beside, Advance advance) {
    for (uint32_t j = 0; j < n; ++j) {
      phase[j] = p;
      argument[j] = kTwoPi * p;
      p = advance(p);
      beside(j);
    }
    return p;
  }
};

// The same for a sine whose frequency glides: each sample's phase step uses
// the glide's frequency before that sample's glide step.
struct GlidingSineStream {
  std::array<float, kSineChunk> value;
  std::array<float, kSineChunk + 1> phase;
  std::array<float, kSineChunk + 1> hz;  // glide frequency before sample j
  uint32_t read = 0;
  Glide glide;
  float sample_rate;

  GlidingSineStream(float start_phase, const Glide& start_glide, float rate)
      : glide(start_glide), sample_rate(rate) {
    phase[0] = start_phase;
    hz[0] = start_glide.hz;
  }

  template <class Beside = decltype([](uint32_t) {})>
  void prepare(uint32_t n, Beside beside = {}) {
    std::array<float, kSineChunk> argument;
    float p = phase[read];
    glide.hz = hz[read];
    // The glide moves monotonically from hz toward its target, so the larger
    // of the two bounds every step of the chunk.
    const float max_hz = glide.hz > glide.target_hz ? glide.hz : glide.target_hz;
    const float min_hz = glide.hz < glide.target_hz ? glide.hz : glide.target_hz;
    const bool simple = min_hz >= 0.0f && glide.coef >= 0.0f && glide.coef <= 1.0f &&
                        wraps_once(p, max_hz / sample_rate);
    // A glide at rest (on its target, or where a step no longer moves it in
    // single precision) keeps its frequency, and so its phase step, for good.
    Glide probe = glide;
    probe.next();
    if (simple && probe.hz == glide.hz) {
      const float step = glide.hz / sample_rate;
      p = steps(p, n, argument, beside, [step](float x, Glide&) { return wrap_phase(x + step); });
    } else if (simple) {
      p = steps(p, n, argument, beside, [this](float x, Glide& g) { return wrap_phase(x + g.next() / sample_rate); });
    } else {
      p = steps(p, n, argument, beside, [this](float x, Glide& g) { return frac(x + g.next() / sample_rate); });
    }
    phase[n] = p;
    hz[n] = glide.hz;
    sin_f_batch(chosen_kernel_set(), argument.data(), value.data(), n);
    read = 0;
  }

  float next() { return value[read++]; }
  float phase_now() const { return phase[read]; }
  float hz_now() const { return hz[read]; }

 private:
  template <class Beside, class Advance>
  float steps(float p, uint32_t n, std::array<float, kSineChunk>& argument, Beside& beside, Advance advance) {
    for (uint32_t j = 0; j < n; ++j) {
      phase[j] = p;
      hz[j] = glide.hz;
      argument[j] = kTwoPi * p;
      p = advance(p, glide);
      beside(j);
    }
    return p;
  }
};

}  // namespace zumbak
