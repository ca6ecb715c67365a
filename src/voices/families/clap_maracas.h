#pragma once

// The hand clap and the maracas: their constants, parts and mixing
// formulas, read by their recipes (clap_maracas.cpp), the pool renderer and
// the panel's constants check.

#include <array>
#include <cstdint>

#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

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

// The clap's tail while it rises, at position p: from 0 toward tail_gain x L
// at the last strike.
inline float hand_clap_rising_tail(float level, uint32_t p, uint32_t last_strike) {
  return (level * kHandClapTable.tail_gain) * static_cast<float>(p) /
         static_cast<float>(last_strike);
}

struct HandClap {
  // Noise through filter_1, under the strikes of env_a and the tail, which
  // rises until the last strike and then falls under env_b.
  static constexpr VoiceParts parts{.segments = 2,
                                    .sections = 1,
                                    .source = FilterSource::noise,
                                    .marks = 3,
                                    .marks_s = kHandClapTable.strikes_s,
                                    .waiting_segment = 1};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);
  // Each strike after the first: env_a starts again; at the last, env_b
  // takes the tail over from the rise.
  static void at_mark(DrumVoice& v, int mark);

  // The sample: the filtered noise under the tail and the strikes.
  template <class At>
  static float mix(const At& at) {
    const float tail =
        at.before(2) ? hand_clap_rising_tail(at.level(), at.position(), at.mark(2)) : at.env(1);
    return (tail + at.env(0)) * at.filter(1);
  }
};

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

struct Maracas {
  // Noise through filter_1 then filter_2, under env_a.
  static constexpr VoiceParts parts{.segments = 1, .sections = 2, .source = FilterSource::noise};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample: the filtered noise under its envelope.
  template <class At>
  static float mix(const At& at) {
    return at.filter(2) * at.env(0);
  }
};

}  // namespace zumbak
