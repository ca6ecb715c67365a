// Snare drum: sines at 238 Hz and 476 Hz for the body (tone moves the balance
// from the low one to the high one), plus noise through a 1800 Hz high-pass
// for the snares, as loud as snappy says. Each part decays on its own.

#include "voices/noise.h"
#include "voices/voice_run.h"

namespace zumbak {
namespace {

void set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const float L = v.level;
  const float t = 0.8f * knobs.tone;
  const float body = 0.3f * L;
  v.env_a = {(1.0f - t) * body, 0.0f, time_coef(0.04f, rate)};
  v.env_b = {(t + 0.2f) * body, 0.0f, time_coef(0.03f, rate)};
  v.env_c = {0.25f * L * knobs.snappy, 0.0f, time_coef(0.05f, rate)};
  v.filter_1.design(FilterType::HighPass, 1800.0f, 0.0f, rate);
  v.length = samples(0.4f, rate);
}

struct Run : RunEnvelopes {
  SineStream low;
  SineStream high;
  Noise noise;
  Biquad snares;

  explicit Run(const DrumVoice& v)
      : RunEnvelopes(v),
        low(v.phase[0], 238.0f / v.sample_rate),
        high(v.phase[1], 476.0f / v.sample_rate),
        noise{v.noise_state},
        snares(v.filter_1) {}

  void prepare(uint32_t n) {
    low.prepare(n);
    high.prepare(n);
  }

  float tick(uint32_t) {
    const float ea = env_a.next();
    const float s0 = low.next() * ea;
    const float s1 = high.next();
    const float eb = env_b.next();
    const float body = s1 * eb + s0;
    // The noise and its filter run every sample, even at snappy 0.
    const float y = snares.process(noise.next());
    const float ec = env_c.next();
    return y * ec + body;
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    v.phase[0] = low.phase_now();
    v.phase[1] = high.phase_now();
    v.noise_state = noise.state;
    v.filter_1 = snares;
  }
};

}  // namespace

constinit const Recipe kSnareDrum = make_recipe<Run>(&set_up);

}  // namespace zumbak
