// Rim shot: sines at 455 Hz and 1667 Hz under one 6 ms decay, through a
// 300 Hz high-pass, for 50 ms. Claves: one 2500 Hz sine with a 15 ms decay,
// for 120 ms. Both start with a sample of exactly 0 (phase 0).

#include "voices/fused_envelope.h"
#include "voices/voice_run.h"

namespace zumbak {
namespace {

void set_up_rim_shot(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {0.25f * v.level, 0.0f, time_coef(0.006f, rate)};
  v.filter_1.design(FilterType::HighPass, 300.0f, 0.0f, rate);
  v.length = samples(0.05f, rate);
}

struct RimShotRun : RunEnvelopes {
  SineStream low;
  SineStream high;
  Biquad high_pass;

  explicit RimShotRun(const DrumVoice& v)
      : RunEnvelopes(v),
        low(v.phase[0], 455.0f / v.sample_rate),
        high(v.phase[1], 1667.0f / v.sample_rate),
        high_pass(v.filter_1) {}

  void prepare(uint32_t n) {
    low.prepare(n);
    high.prepare(n);
  }

  float tick(uint32_t) {
    const float e = env_a.next();
    const float x = (low.next() + high.next()) * e;
    return high_pass.process(x);
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    v.phase[0] = low.phase_now();
    v.phase[1] = high.phase_now();
    v.filter_1 = high_pass;
  }
};

void set_up_claves(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  v.env_a = {0.45f * v.level, 0.0f, time_coef(0.015f, rate)};
  v.length = samples(0.12f, rate);
}

struct ClavesRun : RunEnvelopes {
  SineStream sine;
  EnvelopeAhead decay;

  explicit ClavesRun(const DrumVoice& v) : RunEnvelopes(v), sine(v.phase[0], 2500.0f / v.sample_rate) {}

  void prepare(uint32_t n) {
    sine.prepare(n, [this](uint32_t j) { decay.step(env_a, j); });
    decay.restart();
  }

  float tick(uint32_t) {
    const float s = sine.next();
    return s * decay.next();
  }

  bool all_settled() const { return decay.now(env_a).settled() && env_b.settled() && env_c.settled(); }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    v.env_a = decay.now(env_a);
    v.phase[0] = sine.phase_now();
  }
};

}  // namespace

constinit const Recipe kRimShot = make_recipe<RimShotRun>(&set_up_rim_shot);
constinit const Recipe kClaves = make_recipe<ClavesRun>(&set_up_claves);

}  // namespace zumbak
