#pragma once

// The rim shot's and the claves' constants, read by their recipes
// (rim_claves.cpp), the pool renderer and the panel's constants check.

#include "voices/voice_parts.h"

namespace zumbak {

struct RimShotTable {
  float low_hz;
  float high_hz;
  float gain;  // x L
  float tau_s;
  float high_pass_hz;
  float length_s;
};

inline constexpr RimShotTable kRimShotTable{
    .low_hz = 455.0f,
    .high_hz = 1667.0f,
    .gain = 0.25f,
    .tau_s = 0.006f,
    .high_pass_hz = 300.0f,
    .length_s = 0.05f,
};

// Two fixed sines under env_a, through filter_1.
inline constexpr VoiceParts kRimShotParts{.segments = 1,
                                          .sines = 2,
                                          .fixed_hz = {kRimShotTable.low_hz, kRimShotTable.high_hz},
                                          .sections = 1,
                                          .source = FilterSource::sines};

struct ClavesTable {
  float hz;
  float gain;  // x L
  float tau_s;
  float length_s;
};

inline constexpr ClavesTable kClavesTable{
    .hz = 2500.0f,
    .gain = 0.45f,
    .tau_s = 0.015f,
    .length_s = 0.12f,
};

// One fixed sine under env_a.
inline constexpr VoiceParts kClavesParts{.segments = 1,
                                         .sines = 1,
                                         .fixed_hz = {kClavesTable.hz, 0.0f},
                                         .sections = 0,
                                         .source = FilterSource::none};

// The rim shot's filter input: both sines under the one envelope.
inline float rim_shot_input(float low, float high, float gain) {
  return (low + high) * gain;
}

// The claves' sample: the sine under its envelope.
inline float claves_mix(float sine, float gain) {
  return sine * gain;
}

}  // namespace zumbak
