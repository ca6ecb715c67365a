// Hand clap: noise through a 1000 Hz band-pass (Q 1.2), struck at 0, 10, 20
// and 30 ms with a 3 ms decay after each strike, plus a tail that rises
// linearly to 0.2 x L over the first 30 ms and then falls with a 40 ms time
// constant. Maracas: an 80 ms burst of noise through two 5000 Hz high-pass
// sections under an 8 ms decay.

#include "voices/families/clap_maracas.h"

#include "voices/dsp/timing.h"
#include "voices/families/plain_steps.h"

namespace zumbak {

void HandClap::set_up(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const HandClapTable& t = kHandClapTable;
  v.env_a = {t.strike_gain * v.level, 0.0f, time_coef(t.strike_tau_s, rate)};
  v.env_b = {0.0f, 0.0f, time_coef(t.tail_tau_s, rate)};
  v.filter_1.design(FilterType::BandPass, t.band_hz, t.band_q, rate);
  v.length = samples(t.length_s, rate);
}

void HandClap::at_mark(DrumVoice& v, int mark) {
  v.env_a.value = kHandClapTable.strike_gain * v.level;
  if (mark == 2) v.env_b.value = kHandClapTable.tail_gain * v.level;
}

float HandClap::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  // env_b waits while the tail rises.
  if (!at.before(2)) at.gains[1] = v.env_b.next();
  at.filtered[0] = v.filter_1.process(noise(v));
  at.gains[0] = v.env_a.next();
  return mix(at);
}

void Maracas::set_up(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const MaracasTable& t = kMaracasTable;
  v.env_a = {t.gain * v.level, 0.0f, time_coef(t.tau_s, rate)};
  v.filter_1.design(FilterType::HighPass, t.high_pass_hz, 0.0f, rate);
  v.filter_2 = v.filter_1;
  v.length = samples(t.length_s, rate);
}

float Maracas::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.filtered[0] = v.filter_1.process(noise(v));
  at.filtered[1] = v.filter_2.process(at.filtered[0]);
  at.gains[0] = v.env_a.next();
  return mix(at);
}

}  // namespace zumbak
