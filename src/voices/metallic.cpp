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

#include <array>
#include <cmath>
#include <cstddef>

#include "voices/attack_ramp.h"
#include "voices/noise.h"
#include "voices/square_bank.h"
#include "voices/square_bank_simd.h"
#include "voices/float_math.h"
#include "voices/voice_run.h"

namespace zumbak {
namespace {

constexpr std::array<float, 6> kMetalHz{205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};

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

// The bank a run works with: four oscillators at a time where the CPU allows,
// with the same samples either way.
#if defined(__SSE2__)
template <std::size_t N>
using RunBank = SquareBankSimd<N>;
#else
template <std::size_t N>
using RunBank = SquareBank<N>;
#endif

template <std::size_t N>
using Bank = BankAhead<RunBank<N>, kRunChunk>;

template <std::size_t N>
RunBank<N> load_bank(const DrumVoice& v) {
  SquareBank<N> bank{};
  for (std::size_t i = 0; i < N; ++i) {
    bank.phase[i] = v.phase[i];
    bank.dt[i] = v.osc_hz[i] / v.sample_rate;
  }
  return RunBank<N>(bank);
}

template <std::size_t N>
void store_phases(const std::array<float, N>& phases, DrumVoice& v) {
  for (std::size_t i = 0; i < N; ++i) v.phase[i] = phases[i];
}

void set_up_cow_bell(DrumVoice& v, const VoiceKnobs&) {
  const float rate = v.sample_rate;
  const float L = v.level;
  v.osc_hz[0] = 540.0f;
  v.osc_hz[1] = 800.0f;
  v.env_a = {0.6f * L, 0.18f * L, time_coef(0.004f, rate)};
  v.filter_1.design(FilterType::BandPass, 800.0f, 1.5f, rate);
  v.length = samples(0.6f, rate);
  draw_phases(v);
}

struct CowBellRun : RunEnvelopes {
  Bank<2> bank;
  AttackRamp ramp;
  Biquad band;
  float rate;
  uint32_t second_segment;

  explicit CowBellRun(const DrumVoice& v)
      : RunEnvelopes(v),
        bank(load_bank<2>(v)),
        ramp(v.sample_rate),
        band(v.filter_1),
        rate(v.sample_rate),
        second_segment(samples(0.015f, v.sample_rate)) {}

  void prepare(uint32_t n) { bank.prepare(n); }

  float tick(uint32_t position) {
    if (position == second_segment) {
      env_a.target = 0.0f;
      env_a.coef = time_coef(0.07f, rate);
    }
    const float x = ramp.at(position) * (bank.next() * 0.5f);
    const float y = band.process(x);
    return y * env_a.next();
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    store_phases(bank.phases_now(), v);
    v.filter_1 = band;
  }
};

void set_up_cymbal(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const float decay_s = 0.11f * pow_f(3.5f, knobs.decay);
  const float gain = v.level * 3.6f;
  v.env_a = {(1.0f - knobs.tone) * gain, 0.0f, time_coef(decay_s, rate)};
  v.env_b = {gain * knobs.tone, 0.0f, time_coef(0.5f * decay_s, rate)};
  v.filter_1.design(FilterType::HighPass, 3000.0f, 0.0f, rate);
  v.filter_2.design(FilterType::BandPass, 3500.0f, 1.0f, rate);
  v.filter_3.design(FilterType::HighPass, 7000.0f, 0.0f, rate);
  v.length = samples(8.0f * decay_s, rate);
  set_metal_bank(v);
}

struct CymbalRun : RunEnvelopes {
  Bank<6> bank;
  AttackRamp ramp;
  Biquad high_pass;
  Biquad band;
  Biquad high_band;

  explicit CymbalRun(const DrumVoice& v)
      : RunEnvelopes(v),
        bank(load_bank<6>(v)),
        ramp(v.sample_rate),
        high_pass(v.filter_1),
        band(v.filter_2),
        high_band(v.filter_3) {}

  void prepare(uint32_t n) { bank.prepare(n); }

  float tick(uint32_t position) {
    const float x = ramp.at(position) * (bank.next() / 6.0f);
    const float y = high_pass.process(x);
    const float ea = env_a.next();
    const float eb = env_b.next();
    return ea * band.process(y) + eb * high_band.process(y);
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    store_phases(bank.phases_now(), v);
    v.filter_1 = high_pass;
    v.filter_2 = band;
    v.filter_3 = high_band;
  }
};

void set_up_hi_hat(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const float decay_s = v.kind == VoiceKind::OH ? 0.035f * pow_f(2.0f, 2.0f * knobs.decay) : 0.012f;
  v.env_a = {3.0f * v.level, 0.0f, time_coef(decay_s, rate)};
  v.filter_1.design(FilterType::BandPass, 10000.0f, 1.0f, rate);
  v.filter_2.design(FilterType::HighPass, 7000.0f, 0.0f, rate);
  v.length = samples(8.0f * decay_s, rate);
  set_metal_bank(v);
}

struct HiHatRun : RunEnvelopes {
  Bank<6> bank;
  AttackRamp ramp;
  Biquad band;
  Biquad high_pass;

  explicit HiHatRun(const DrumVoice& v)
      : RunEnvelopes(v),
        bank(load_bank<6>(v)),
        ramp(v.sample_rate),
        band(v.filter_1),
        high_pass(v.filter_2) {}

  void prepare(uint32_t n) { bank.prepare(n); }

  float tick(uint32_t position) {
    const float x = ramp.at(position) * (bank.next() / 6.0f);
    const float y = high_pass.process(band.process(x));
    return y * env_a.next();
  }

  void store(DrumVoice& v) const {
    store_envelopes(v);
    store_phases(bank.phases_now(), v);
    v.filter_1 = band;
    v.filter_2 = high_pass;
  }
};

}  // namespace

constinit const Recipe kCowBell = make_recipe<CowBellRun>(&set_up_cow_bell);
constinit const Recipe kCymbal = make_recipe<CymbalRun>(&set_up_cymbal);
constinit const Recipe kHiHat = make_recipe<HiHatRun>(&set_up_hi_hat);

}  // namespace zumbak
