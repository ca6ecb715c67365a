// Bass drum: a sine gliding from 104 Hz down toward 52 Hz (time constant
// 6 ms), starting at its peak and decaying over 0.05 x 2^(2 x decay) s, plus
// a 10 ms click of noise through a low-pass at 500 x 2^(4 x tone) Hz.

#include "voices/families/bass_drum.h"

#include "voices/dsp/timing.h"
#include "voices/families/plain_steps.h"

namespace zumbak {

void BassDrum::set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const float L = v.level;
  const BassDrumTable& t = kBassDrumTable;
  const float decay_s = bass_drum_decay_s(knobs.decay);
  v.pitch_hz = t.start_hz;
  v.pitch_target_hz = t.target_hz;
  v.pitch_coef = time_coef(t.glide_s, rate);
  v.phase[0] = t.start_phase;
  v.env_a = {t.body_gain * L, 0.0f, time_coef(decay_s, rate)};
  v.env_b = {t.click_gain * L, 0.0f, time_coef(t.click_tau_s, rate)};
  v.filter_1.design(FilterType::LowPass, bass_drum_click_hz(knobs.tone), 0.0f, rate);
  v.length = samples(t.length_taus * decay_s, rate);
}

float BassDrum::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  if (at.before(0)) at.filtered[0] = v.filter_1.process(noise(v));
  at.sines[0] = gliding_sine(v);
  at.gains[0] = v.env_a.next();
  at.gains[1] = v.env_b.next();
  return mix(at);
}

}  // namespace zumbak
