#pragma once

// The hand clap's and the maracas' constants, read by their recipes
// (clap_maracas.cpp), the pool renderer and the panel's constants check.

#include <array>
#include <cstdint>

#include "voices/voice_parts.h"

namespace zumbak {

struct HandClapTable {
  float strike_gain;  // x L, at each strike
  float strike_tau_s;
  // The strikes after the first; the last also ends the tail's rise.
  std::array<float, 3> strikes_s;
  float tail_gain;  // x L: where the tail's rise ends
  float tail_tau_s;
  float band_hz;
  float band_q;
  float length_s;
};

inline constexpr HandClapTable kHandClapTable{
    .strike_gain = 1.1f,
    .strike_tau_s = 0.003f,
    .strikes_s = {0.01f, 0.02f, 0.03f},
    .tail_gain = 0.2f,
    .tail_tau_s = 0.04f,
    .band_hz = 1000.0f,
    .band_q = 1.2f,
    .length_s = 0.4f,
};

// Noise through filter_1, under the strikes of env_a and the tail of env_b.
inline constexpr VoiceParts kHandClapParts{.segments = 2,
                                           .sines = 0,
                                           .fixed_hz = {0.0f, 0.0f},
                                           .sections = 1,
                                           .source = FilterSource::noise};

struct MaracasTable {
  float gain;  // x L
  float tau_s;
  float high_pass_hz;  // both sections
  float length_s;
};

inline constexpr MaracasTable kMaracasTable{
    .gain = 0.3f,
    .tau_s = 0.008f,
    .high_pass_hz = 5000.0f,
    .length_s = 0.08f,
};

// Noise through filter_1 then filter_2, under env_a.
inline constexpr VoiceParts kMaracasParts{.segments = 1,
                                          .sines = 0,
                                          .fixed_hz = {0.0f, 0.0f},
                                          .sections = 2,
                                          .source = FilterSource::noise};

// The clap's tail while it rises, at position p: from 0 toward tail_gain x L
// at the last strike.
inline float hand_clap_rising_tail(float level, uint32_t p, uint32_t last_strike) {
  return (level * kHandClapTable.tail_gain) * static_cast<float>(p) /
         static_cast<float>(last_strike);
}

// The clap's sample: the filtered noise under the tail and the strikes.
inline float hand_clap_mix(float tail, float strike, float noise) {
  return (tail + strike) * noise;
}

// The maracas' sample: the filtered noise under its envelope.
inline float maracas_mix(float noise, float gain) {
  return noise * gain;
}

}  // namespace zumbak
