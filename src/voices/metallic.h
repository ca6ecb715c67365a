#pragma once

// The cow bell's, cymbal's and hi-hats' constants, read by their recipes
// (metallic.cpp), the pool renderer and the panel's constants check.

#include <array>

#include "voices/float_math.h"
#include "voices/voice_parts.h"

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

// Its square bank through filter_1, under env_a.
inline constexpr VoiceParts kCowBellParts{.segments = 1,
                                          .sines = 0,
                                          .fixed_hz = {0.0f, 0.0f},
                                          .sections = 1,
                                          .source = FilterSource::square_bank};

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

// Its square bank through filter_1, then filter_2 under env_a beside filter_3 under env_b.
inline constexpr VoiceParts kCymbalParts{.segments = 2,
                                         .sines = 0,
                                         .fixed_hz = {0.0f, 0.0f},
                                         .sections = 3,
                                         .source = FilterSource::square_bank};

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

// Its square bank through filter_1 then filter_2, under env_a; for both hi-hats.
inline constexpr VoiceParts kHiHatParts{.segments = 1,
                                        .sines = 0,
                                        .fixed_hz = {0.0f, 0.0f},
                                        .sections = 2,
                                        .source = FilterSource::square_bank};

// The bank's mean: the cow bell's two squares x 0.5, the others' six / 6.
inline float cow_bell_mean(float sum) {
  return sum * 0.5f;
}
inline float metal_mean(float sum) {
  return sum / 6.0f;
}

// The filtered bank under the envelope: the cow bell and the hi-hats.
inline float metal_mix(float filtered, float gain) {
  return filtered * gain;
}

// The cymbal: its band and its high band, each under its envelope.
inline float cymbal_mix(float band, float high_band, float band_gain, float high_band_gain) {
  return band_gain * band + high_band_gain * high_band;
}

inline float cymbal_decay_s(float decay) {
  return kCymbalTable.decay_s * pow_f(kCymbalTable.decay_base, decay);
}
inline float open_hat_decay_s(float decay) {
  return kHiHatTable.open_decay_s * pow_f(2.0f, 2.0f * decay);
}

}  // namespace zumbak
