// Rim shot: sines at 455 Hz and 1667 Hz under one 6 ms decay, through a
// 300 Hz high-pass, for 50 ms. Claves: one 2500 Hz sine with a 15 ms decay,
// for 120 ms. Both start with a sample of exactly 0 (phase 0).

#include "voices/families/rim_claves.h"

#include "voices/dsp/timing.h"
#include "voices/families/plain_steps.h"

namespace zumbak {

void RimShot::set_up(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const RimShotTable& t = kRimShotTable;
  v.env_a = {t.gain * v.level, 0.0f, time_coef(t.tau_s, rate)};
  v.filter_1.design(FilterType::HighPass, t.high_pass_hz, 0.0f, rate);
  v.length = samples(t.length_s, rate);
}

float RimShot::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.gains[0] = v.env_a.next();
  at.sines[0] = fixed_sine(v, 0, kRimShotTable.low_hz);
  at.sines[1] = fixed_sine(v, 1, kRimShotTable.high_hz);
  at.filtered[0] = v.filter_1.process(filter_input(at));
  return mix(at);
}

void Claves::set_up(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {kClavesTable.gain * v.level, 0.0f, time_coef(kClavesTable.tau_s, rate)};
  v.length = samples(kClavesTable.length_s, rate);
}

float Claves::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.sines[0] = fixed_sine(v, 0, kClavesTable.hz);
  at.gains[0] = v.env_a.next();
  return mix(at);
}

}  // namespace zumbak
