// Hand clap: noise through a 1000 Hz band-pass (Q 1.2), struck at 0, 10, 20
// and 30 ms with a 3 ms decay after each strike, plus a tail that rises
// linearly to 0.2 x L over the first 30 ms and then falls with a 40 ms time
// constant. Maracas: an 80 ms burst of noise through two 5000 Hz high-pass
// sections under an 8 ms decay.

#include "voices/noise.h"
#include "voices/voice_run.h"

namespace zumbak {
namespace {

void set_up_hand_clap(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {1.1f * v.level, 0.0f, time_coef(0.003f, rate)};
  v.env_b = {0.0f, 0.0f, time_coef(0.04f, rate)};
  v.filter_1.design(FilterType::BandPass, 1000.0f, 1.2f, rate);
  v.length = samples(0.4f, rate);
}

struct HandClapRun : RunEnvelopes {
  Noise noise;
  Biquad band;
  float level;
  uint32_t strike_2;
  uint32_t strike_3;
  uint32_t strike_4;  // also where the tail stops rising

  explicit HandClapRun(const DrumVoice& v)
      : RunEnvelopes(v),
        noise{v.noise_state},
        band(v.filter_1),
        level(v.level),
        strike_2(samples(0.01f, v.sample_rate)),
        strike_3(samples(0.02f, v.sample_rate)),
        strike_4(samples(0.03f, v.sample_rate)) {}

  float tick(uint32_t position) {
    if (position == strike_2 || position == strike_3 || position == strike_4) env_a.value = 1.1f * level;
    float tail;
    if (position < strike_4) {
      // The rising tail; env_b waits.
      tail = (level * 0.2f) * static_cast<float>(position) / static_cast<float>(strike_4);
    } else {
      if (position == strike_4) env_b.value = 0.2f * level;
      tail = env_b.next();
    }
    const float y = band.process(noise.next());
    const float e = env_a.next();
    return (tail + e) * y;
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    v.noise_state = noise.state;
    v.filter_1 = band;
  }
};

void set_up_maracas(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {0.3f * v.level, 0.0f, time_coef(0.008f, rate)};
  v.filter_1.design(FilterType::HighPass, 5000.0f, 0.0f, rate);
  v.filter_2 = v.filter_1;
  v.length = samples(0.08f, rate);
}

struct MaracasRun : RunEnvelopes {
  Noise noise;
  Biquad first;
  Biquad second;

  explicit MaracasRun(const DrumVoice& v)
      : RunEnvelopes(v), noise{v.noise_state}, first(v.filter_1), second(v.filter_2) {}

  float tick(uint32_t) {
    const float y = second.process(first.process(noise.next()));
    return y * env_a.next();
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    v.noise_state = noise.state;
    v.filter_1 = first;
    v.filter_2 = second;
  }
};

}  // namespace

constinit const Recipe kHandClap = make_recipe<HandClapRun>(&set_up_hand_clap);
constinit const Recipe kMaracas = make_recipe<MaracasRun>(&set_up_maracas);

}  // namespace zumbak
