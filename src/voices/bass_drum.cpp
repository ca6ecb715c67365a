// Bass drum: a sine gliding from 104 Hz down toward 52 Hz (time constant
// 6 ms), starting at its peak and decaying over 0.05 x 2^(2 x decay) s, plus
// a 10 ms click of noise through a low-pass at 500 x 2^(4 x tone) Hz.

#include <cmath>

#include "voices/noise.h"
#include "voices/float_math.h"
#include "voices/voice_run.h"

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

struct Run : RunEnvelopes {
  GlidingSineStream body;
  Noise noise;
  Biquad click;
  uint32_t click_samples;

  explicit Run(const DrumVoice& v)
      : RunEnvelopes(v),
        body(v.phase[0], Glide{v.pitch_hz, v.pitch_target_hz, v.pitch_coef}, v.sample_rate),
        noise{v.noise_state},
        click(v.filter_1),
        click_samples(samples(0.01f, v.sample_rate)) {}

  // The sine and its gliding pitch come a chunk at a time.
  void prepare(uint32_t n) { body.prepare(n); }

  float tick(uint32_t position) {
    float y = 0.0f;
    if (position < click_samples) y = click.process(noise.next());
    const float s = body.next();
    const float ea = env_a.next();
    const float eb = env_b.next();
    return s * ea + y * eb;
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    v.pitch_hz = body.hz_now();
    v.phase[0] = body.phase_now();
    v.noise_state = noise.state;
    v.filter_1 = click;
  }
};

}  // namespace

constinit const Recipe kBassDrum = make_recipe<Run>(&set_up);

}  // namespace zumbak
