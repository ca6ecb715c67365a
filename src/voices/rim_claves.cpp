// Rim shot: sines at 455 Hz and 1667 Hz under one 6 ms decay, through a
// 300 Hz high-pass, for 50 ms. Claves: one 2500 Hz sine with a 15 ms decay,
// for 120 ms. Both start with a sample of exactly 0 (phase 0).

#include "voices/rim_claves.h"

#include "voices/plain_steps.h"
#include "voices/recipe.h"
#include "voices/timing.h"

namespace zumbak {
namespace {

void set_up_rim_shot(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const RimShotTable& t = kRimShotTable;
  v.env_a = {t.gain * v.level, 0.0f, time_coef(t.tau_s, rate)};
  v.filter_1.design(FilterType::HighPass, t.high_pass_hz, 0.0f, rate);
  v.length = samples(t.length_s, rate);
}

float rim_shot(DrumVoice& v) {
  const float e = v.env_a.next();
  const float low = fixed_sine(v, 0, kRimShotTable.low_hz);
  const float high = fixed_sine(v, 1, kRimShotTable.high_hz);
  return v.filter_1.process(rim_shot_input(low, high, e));
}

void set_up_claves(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {kClavesTable.gain * v.level, 0.0f, time_coef(kClavesTable.tau_s, rate)};
  v.length = samples(kClavesTable.length_s, rate);
}

float claves(DrumVoice& v) {
  const float s = fixed_sine(v, 0, kClavesTable.hz);
  return claves_mix(s, v.env_a.next());
}

}  // namespace

constinit const Recipe kRimShot{&set_up_rim_shot, &rim_shot};
constinit const Recipe kClaves{&set_up_claves, &claves};

}  // namespace zumbak
