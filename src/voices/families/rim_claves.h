#pragma once

// The rim shot and the claves: their constants, parts and mixing formulas,
// read by their recipes (rim_claves.cpp), the pool renderer and the panel's
// constants check.

#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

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

struct RimShot {
  // Two fixed sines under env_a, through filter_1.
  static constexpr VoiceParts parts{.segments = 1,
                                    .sines = 2,
                                    .fixed_hz = {kRimShotTable.low_hz, kRimShotTable.high_hz},
                                    .sections = 1,
                                    .source = FilterSource::sines};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // filter_1's input: both sines under the one envelope.
  template <class At>
  static float filter_input(const At& at) {
    return (at.sine(0) + at.sine(1)) * at.env(0);
  }
  // The sample: filter_1's output.
  template <class At>
  static float mix(const At& at) {
    return at.filter(1);
  }
};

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

struct Claves {
  // One fixed sine under env_a.
  static constexpr VoiceParts parts{.segments = 1, .sines = 1, .fixed_hz = {kClavesTable.hz, 0.0f}};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample: the sine under its envelope.
  template <class At>
  static float mix(const At& at) {
    return at.sine(0) * at.env(0);
  }
};

}  // namespace zumbak
