#pragma once

// The cow bell, cymbal and hi-hats: their constants, parts and mixing
// formulas, read by their recipes (metallic.cpp), the pool renderer and the
// panel's constants check.

#include <array>

#include "voices/dsp/float_math.h"
#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

namespace zumbak {

// The six squares of the cymbal and the hi-hats.
inline constexpr std::array<float, 6> kMetalHz{205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};

struct CowBellTable {
  std::array<float, 2> hz;
  float gain;       // x L at the strike...
  float hold_gain;  // x L: ...falling toward this
  float attack_tau_s;
  float segment_s;  // then toward 0
  float decay_tau_s;
  float band_hz;
  float band_q;
  float length_s;
};

inline constexpr CowBellTable kCowBellTable{
    .hz = {540.0f, 800.0f},
    .gain = 0.6f,
    .hold_gain = 0.18f,
    .attack_tau_s = 0.004f,
    .segment_s = 0.015f,
    .decay_tau_s = 0.07f,
    .band_hz = 800.0f,
    .band_q = 1.5f,
    .length_s = 0.6f,
};

struct CowBell {
  // Its two squares through filter_1, under env_a, whose second segment
  // starts at the mark.
  static constexpr VoiceParts parts{.segments = 1,
                                    .sections = 1,
                                    .source = FilterSource::square_bank,
                                    .squares = 2,
                                    .marks = 1,
                                    .marks_s = {kCowBellTable.segment_s}};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);
  // The second segment: env_a falls toward 0.
  static void at_mark(DrumVoice& v, int mark);

  // The bank's sum made its mean, in place: the two squares x 0.5. For one
  // sum or a vector of them.
  template <class Sum>
  static void bank_mean(Sum& sum) {
    sum = sum * 0.5f;
  }
  // The sample: the filtered bank under the envelope.
  template <class At>
  static float mix(const At& at) {
    return at.filter(1) * at.env(0);
  }
};

struct CymbalTable {
  float decay_s;  // the band's time constant at decay 0, x decay_base^decay
  float decay_base;
  float gain;             // x L, shared by the band and the high band as tone says
  float high_band_share;  // of the band's time constant
  float high_pass_hz;
  float band_hz;
  float band_q;
  float high_band_hz;
  float length_taus;
};

inline constexpr CymbalTable kCymbalTable{
    .decay_s = 0.11f,
    .decay_base = 3.5f,
    .gain = 3.6f,
    .high_band_share = 0.5f,
    .high_pass_hz = 3000.0f,
    .band_hz = 3500.0f,
    .band_q = 1.0f,
    .high_band_hz = 7000.0f,
    .length_taus = 8.0f,
};

// The cymbal's and the hi-hats' bank: the six metal squares.
struct MetalBank {
  // The bank's sum made its mean, in place: / 6. For one sum or a vector
  // of them.
  template <class Sum>
  static void bank_mean(Sum& sum) {
    sum = sum / 6.0f;
  }
};

struct Cymbal : MetalBank {
  // Its six squares through filter_1, then the band (filter_2) under env_a
  // beside the high band (filter_3) under env_b.
  static constexpr VoiceParts parts{
      .segments = 2, .sections = 3, .source = FilterSource::square_bank, .squares = 6};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample: the band and the high band, each under its envelope.
  template <class At>
  static float mix(const At& at) {
    return at.env(0) * at.filter(2) + at.env(1) * at.filter(3);
  }
};

struct HiHatTable {
  float open_decay_s;  // at decay 0, x 2^(2 x decay)
  float closed_decay_s;
  float gain;  // x L
  float band_hz;
  float band_q;
  float high_pass_hz;
  float length_taus;
  float choke_s;  // the open hat's fall when the closed one is struck
};

inline constexpr HiHatTable kHiHatTable{
    .open_decay_s = 0.035f,
    .closed_decay_s = 0.012f,
    .gain = 3.0f,
    .band_hz = 10000.0f,
    .band_q = 1.0f,
    .high_pass_hz = 7000.0f,
    .length_taus = 8.0f,
    .choke_s = 0.005f,
};

// The open and the closed hi-hat.
struct HiHat : MetalBank {
  // Its six squares through filter_1 then filter_2, under env_a.
  static constexpr VoiceParts parts{
      .segments = 1, .sections = 2, .source = FilterSource::square_bank, .squares = 6};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample: the filtered bank under the envelope.
  template <class At>
  static float mix(const At& at) {
    return at.filter(2) * at.env(0);
  }
};

inline float cymbal_decay_s(float decay) {
  return kCymbalTable.decay_s * pow_f(kCymbalTable.decay_base, decay);
}
inline float open_hat_decay_s(float decay) {
  return kHiHatTable.open_decay_s * pow_f(2.0f, 2.0f * decay);
}

}  // namespace zumbak
