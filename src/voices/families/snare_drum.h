#pragma once

// The snare drum: its constants, parts and mixing formula, read by its
// recipe (snare_drum.cpp), the pool renderer and the panel's constants check.

#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

namespace zumbak {

struct SnareDrumTable {
  float low_hz;  // the body's two sines
  float high_hz;
  float body_gain;   // x L, shared by the two sines as tone says
  float tone_share;  // tone x this moves from the low sine to the high one
  float high_floor;  // the high sine's share at tone 0
  float low_tau_s;
  float high_tau_s;
  float snares_gain;  // x L x snappy
  float snares_tau_s;
  float high_pass_hz;  // the snares' filter
  float length_s;
};

inline constexpr SnareDrumTable kSnareDrumTable{
    .low_hz = 238.0f,
    .high_hz = 476.0f,
    .body_gain = 0.3f,
    .tone_share = 0.8f,
    .high_floor = 0.2f,
    .low_tau_s = 0.04f,
    .high_tau_s = 0.03f,
    .snares_gain = 0.25f,
    .snares_tau_s = 0.05f,
    .high_pass_hz = 1800.0f,
    .length_s = 0.4f,
};

struct SnareDrum {
  // Two fixed sines under env_a and env_b; the snares, noise through
  // filter_1 under env_c.
  static constexpr VoiceParts parts{.segments = 3,
                                    .sines = 2,
                                    .fixed_hz = {kSnareDrumTable.low_hz, kSnareDrumTable.high_hz},
                                    .sections = 1,
                                    .source = FilterSource::noise};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample from its parts: the two sines and the snares, each under its
  // envelope's gain.
  template <class At>
  static float mix(const At& at) {
    const float low = at.sine(0) * at.env(0);
    const float body = at.sine(1) * at.env(1) + low;
    return at.filter(1) * at.env(2) + body;
  }
};

}  // namespace zumbak
