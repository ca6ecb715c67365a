// Bass drum: a sine gliding from 104 Hz down toward 52 Hz (time constant
// 6 ms), starting at its peak and decaying over 0.05 x 2^(2 x decay) s, plus
// a 10 ms click of noise through a low-pass at 500 x 2^(4 x tone) Hz.

#include "voices/float_math.h"
#include "voices/plain_steps.h"
#include "voices/recipe.h"
#include "voices/timing.h"

namespace zumbak {
namespace {

void set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const float L = v.level;
  const float decay_s = 0.05f * pow_f(2.0f, 2.0f * knobs.decay);
  v.pitch_hz = 104.0f;
  v.pitch_target_hz = 52.0f;
  v.pitch_coef = time_coef(0.006f, rate);
  v.phase[0] = 0.25f;  // a quarter cycle in: the body starts at its peak
  v.env_a = {0.4f * L, 0.0f, time_coef(decay_s, rate)};
  v.env_b = {0.25f * L, 0.0f, time_coef(0.0007f, rate)};
  v.filter_1.design(FilterType::LowPass, 500.0f * pow_f(2.0f, 4.0f * knobs.tone), 0.0f, rate);
  v.length = samples(8.0f * decay_s, rate);
}

float sample(DrumVoice& v) {
  // The click's noise and filter run during its first 10 ms only.
  float y = 0.0f;
  if (v.position < samples(0.01f, v.sample_rate)) y = v.filter_1.process(noise(v));
  const float s = gliding_sine(v);
  const float ea = v.env_a.next();
  const float eb = v.env_b.next();
  return s * ea + y * eb;
}

}  // namespace

constinit const Recipe kBassDrum{&set_up, &sample};

}  // namespace zumbak
