// Hand clap: noise through a 1000 Hz band-pass (Q 1.2), struck at 0, 10, 20
// and 30 ms with a 3 ms decay after each strike, plus a tail that rises
// linearly to 0.2 x L over the first 30 ms and then falls with a 40 ms time
// constant. Maracas: an 80 ms burst of noise through two 5000 Hz high-pass
// sections under an 8 ms decay.

#include "voices/clap_maracas.h"

#include "voices/plain_steps.h"
#include "voices/recipe.h"
#include "voices/timing.h"

namespace zumbak {
namespace {

void set_up_hand_clap(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const HandClapTable& t = kHandClapTable;
  v.env_a = {t.strike_gain * v.level, 0.0f, time_coef(t.strike_tau_s, rate)};
  v.env_b = {0.0f, 0.0f, time_coef(t.tail_tau_s, rate)};
  v.filter_1.design(FilterType::BandPass, t.band_hz, t.band_q, rate);
  v.length = samples(t.length_s, rate);
}

float hand_clap(DrumVoice& v) {
  const HandClapTable& t = kHandClapTable;
  const uint32_t p = v.position;
  const uint32_t strike_4 =
      samples(t.strikes_s[2], v.sample_rate);  // also where the tail stops rising
  if (p == samples(t.strikes_s[0], v.sample_rate) || p == samples(t.strikes_s[1], v.sample_rate) ||
      p == strike_4)
    v.env_a.value = t.strike_gain * v.level;
  float tail;
  if (p < strike_4) {
    // The rising tail; env_b waits.
    tail = hand_clap_rising_tail(v.level, p, strike_4);
  } else {
    if (p == strike_4) v.env_b.value = t.tail_gain * v.level;
    tail = v.env_b.next();
  }
  const float y = v.filter_1.process(noise(v));
  const float e = v.env_a.next();
  return hand_clap_mix(tail, e, y);
}

void set_up_maracas(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const MaracasTable& t = kMaracasTable;
  v.env_a = {t.gain * v.level, 0.0f, time_coef(t.tau_s, rate)};
  v.filter_1.design(FilterType::HighPass, t.high_pass_hz, 0.0f, rate);
  v.filter_2 = v.filter_1;
  v.length = samples(t.length_s, rate);
}

float maracas(DrumVoice& v) {
  const float y = v.filter_2.process(v.filter_1.process(noise(v)));
  return maracas_mix(y, v.env_a.next());
}

}  // namespace

constinit const Recipe kHandClap{&set_up_hand_clap, &hand_clap};
constinit const Recipe kMaracas{&set_up_maracas, &maracas};

}  // namespace zumbak
