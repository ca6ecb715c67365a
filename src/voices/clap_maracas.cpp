// Hand clap: noise through a 1000 Hz band-pass (Q 1.2), struck at 0, 10, 20
// and 30 ms with a 3 ms decay after each strike, plus a tail that rises
// linearly to 0.2 x L over the first 30 ms and then falls with a 40 ms time
// constant. Maracas: an 80 ms burst of noise through two 5000 Hz high-pass
// sections under an 8 ms decay.

#include "voices/plain_steps.h"
#include "voices/recipe.h"
#include "voices/timing.h"

namespace zumbak {
namespace {

void set_up_hand_clap(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {1.1f * v.level, 0.0f, time_coef(0.003f, rate)};
  v.env_b = {0.0f, 0.0f, time_coef(0.04f, rate)};
  v.filter_1.design(FilterType::BandPass, 1000.0f, 1.2f, rate);
  v.length = samples(0.4f, rate);
}

float hand_clap(DrumVoice& v) {
  const uint32_t p = v.position;
  const uint32_t strike_4 = samples(0.03f, v.sample_rate);  // also where the tail stops rising
  if (p == samples(0.01f, v.sample_rate) || p == samples(0.02f, v.sample_rate) || p == strike_4)
    v.env_a.value = 1.1f * v.level;
  float tail;
  if (p < strike_4) {
    // The rising tail; env_b waits.
    tail = (v.level * 0.2f) * static_cast<float>(p) / static_cast<float>(strike_4);
  } else {
    if (p == strike_4) v.env_b.value = 0.2f * v.level;
    tail = v.env_b.next();
  }
  const float y = v.filter_1.process(noise(v));
  const float e = v.env_a.next();
  return (tail + e) * y;
}

void set_up_maracas(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {0.3f * v.level, 0.0f, time_coef(0.008f, rate)};
  v.filter_1.design(FilterType::HighPass, 5000.0f, 0.0f, rate);
  v.filter_2 = v.filter_1;
  v.length = samples(0.08f, rate);
}

float maracas(DrumVoice& v) {
  const float y = v.filter_2.process(v.filter_1.process(noise(v)));
  return y * v.env_a.next();
}

}  // namespace

constinit const Recipe kHandClap{&set_up_hand_clap, &hand_clap};
constinit const Recipe kMaracas{&set_up_maracas, &maracas};

}  // namespace zumbak
