// Snare drum: sines at 238 Hz and 476 Hz for the body (tone moves the balance
// from the low one to the high one), plus noise through a 1800 Hz high-pass
// for the snares, as loud as snappy says. Each part decays on its own.

#include "voices/families/snare_drum.h"

#include "voices/dsp/timing.h"
#include "voices/families/plain_steps.h"

namespace zumbak {

void SnareDrum::set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const float L = v.level;
  const SnareDrumTable& table = kSnareDrumTable;
  const float t = table.tone_share * knobs.tone;
  const float body = table.body_gain * L;
  v.env_a = {(1.0f - t) * body, 0.0f, time_coef(table.low_tau_s, rate)};
  v.env_b = {(t + table.high_floor) * body, 0.0f, time_coef(table.high_tau_s, rate)};
  v.env_c = {table.snares_gain * L * knobs.snappy, 0.0f, time_coef(table.snares_tau_s, rate)};
  v.filter_1.design(FilterType::HighPass, table.high_pass_hz, 0.0f, rate);
  v.length = samples(table.length_s, rate);
}

float SnareDrum::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.sines[0] = fixed_sine(v, 0, kSnareDrumTable.low_hz);
  at.sines[1] = fixed_sine(v, 1, kSnareDrumTable.high_hz);
  // The noise and its filter run every sample, even at snappy 0.
  at.filtered[0] = v.filter_1.process(noise(v));
  at.gains[0] = v.env_a.next();
  at.gains[1] = v.env_b.next();
  at.gains[2] = v.env_c.next();
  return mix(at);
}

}  // namespace zumbak
