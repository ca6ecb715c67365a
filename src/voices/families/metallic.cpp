// Cow bell, cymbal and hi-hats: banks of band-limited squares at fixed,
// unrelated frequencies with random start phases, faded in over 1 ms and
// filtered into a metallic sound.
//   cow bell: 540 and 800 Hz through an 800 Hz band-pass (Q 1.5); the gain
//     drops from 0.6 x L toward 0.18 x L (4 ms) and after 15 ms decays to 0
//     with a 70 ms time constant;
//   cymbal: six squares through a 3000 Hz high-pass, then a 3500 Hz band
//     (Q 1) and a 7000 Hz high band mixed by tone, the high band decaying
//     twice as fast, over 0.11 x 3.5^decay s;
//   hi-hats: six squares through a 10 kHz band-pass (Q 1) and a 7000 Hz
//     high-pass, decaying over 0.035 x 2^(2 x decay) s (open) or 12 ms
//     (closed).

#include "voices/families/metallic.h"

#include <array>

#include "voices/dsp/attack_ramp.h"
#include "voices/dsp/timing.h"
#include "voices/families/plain_steps.h"

namespace zumbak {
namespace {

// The common end of every metallic set-up: six random phases from the voice's
// own generator, drawn in order, even where fewer oscillators sound.
void draw_phases(DrumVoice& v) {
  Noise noise{v.noise_state};
  for (float& p : v.phase) p = noise.next_phase();
  v.noise_state = noise.state;
}

void set_metal_bank(DrumVoice& v) {
  v.osc_hz = kMetalHz;
  draw_phases(v);
}

// The mean of the family's bank, faded in over the attack ramp.
template <class Family>
float faded_bank(DrumVoice& v) {
  const float ramp = AttackRamp(v.sample_rate).at(v.position);
  float mean = square_sum<Family::parts.squares>(v);
  Family::bank_mean(mean);
  return ramp * mean;
}

}  // namespace

void CowBell::set_up(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const float L = v.level;
  const CowBellTable& t = kCowBellTable;
  v.osc_hz[0] = t.hz[0];
  v.osc_hz[1] = t.hz[1];
  v.env_a = {t.gain * L, t.hold_gain * L, time_coef(t.attack_tau_s, rate)};
  v.filter_1.design(FilterType::BandPass, t.band_hz, t.band_q, rate);
  v.length = samples(t.length_s, rate);
  draw_phases(v);
}

void CowBell::at_mark(DrumVoice& v, int) {
  v.env_a.target = 0.0f;
  v.env_a.coef = time_coef(kCowBellTable.decay_tau_s, v.sample_rate);
}

float CowBell::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.filtered[0] = v.filter_1.process(faded_bank<CowBell>(v));
  at.gains[0] = v.env_a.next();
  return mix(at);
}

void Cymbal::set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const CymbalTable& t = kCymbalTable;
  const float decay_s = cymbal_decay_s(knobs.decay);
  const float gain = v.level * t.gain;
  v.env_a = {(1.0f - knobs.tone) * gain, 0.0f, time_coef(decay_s, rate)};
  v.env_b = {gain * knobs.tone, 0.0f, time_coef(t.high_band_share * decay_s, rate)};
  v.filter_1.design(FilterType::HighPass, t.high_pass_hz, 0.0f, rate);
  v.filter_2.design(FilterType::BandPass, t.band_hz, t.band_q, rate);
  v.filter_3.design(FilterType::HighPass, t.high_band_hz, 0.0f, rate);
  v.length = samples(t.length_taus * decay_s, rate);
  set_metal_bank(v);
}

float Cymbal::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.filtered[0] = v.filter_1.process(faded_bank<Cymbal>(v));
  at.gains[0] = v.env_a.next();
  at.gains[1] = v.env_b.next();
  at.filtered[1] = v.filter_2.process(at.filtered[0]);
  at.filtered[2] = v.filter_3.process(at.filtered[0]);
  return mix(at);
}

void HiHat::set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const HiHatTable& t = kHiHatTable;
  const float decay_s = v.kind == VoiceKind::OH ? open_hat_decay_s(knobs.decay) : t.closed_decay_s;
  v.env_a = {t.gain * v.level, 0.0f, time_coef(decay_s, rate)};
  v.filter_1.design(FilterType::BandPass, t.band_hz, t.band_q, rate);
  v.filter_2.design(FilterType::HighPass, t.high_pass_hz, 0.0f, rate);
  v.length = samples(t.length_taus * decay_s, rate);
  set_metal_bank(v);
}

float HiHat::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.filtered[0] = v.filter_1.process(faded_bank<HiHat>(v));
  at.filtered[1] = v.filter_2.process(at.filtered[0]);
  at.gains[0] = v.env_a.next();
  return mix(at);
}

}  // namespace zumbak
