// Snare drum: sines at 238 Hz and 476 Hz for the body (tone moves the balance
// from the low one to the high one), plus noise through a 1800 Hz high-pass
// for the snares, as loud as snappy says. Each part decays on its own.

#include "voices/plain_steps.h"
#include "voices/recipe.h"
#include "voices/timing.h"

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

float sample(DrumVoice& v) {
  const float ea = v.env_a.next();
  const float s0 = fixed_sine(v, 0, 238.0f) * ea;
  const float s1 = fixed_sine(v, 1, 476.0f);
  const float eb = v.env_b.next();
  const float body = s1 * eb + s0;
  // The noise and its filter run every sample, even at snappy 0.
  const float y = v.filter_1.process(noise(v));
  const float ec = v.env_c.next();
  return y * ec + body;
}

}  // namespace

constinit const Recipe kSnareDrum{&set_up, &sample};

}  // namespace zumbak
