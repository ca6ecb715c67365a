#pragma once

// The bass drum's constants, read by its recipe (bass_drum.cpp), the pool
// renderer and the panel's constants check.

#include "voices/float_math.h"
#include "voices/voice_parts.h"

namespace zumbak {

struct BassDrumTable {
  float start_hz;     // the body glides from here...
  float target_hz;    // ...toward here
  float glide_s;      // with this time constant
  float start_phase;  // cycles: a quarter, so that the body starts at its peak
  float body_gain;    // x L
  float decay_s;      // the body's time constant at decay 0, x 2^(2 x decay)
  float click_gain;   // x L
  float click_tau_s;  // the click's time constant
  float click_s;      // the click's noise and filter run this long
  float click_hz;     // the click's low-pass at tone 0, x 2^(4 x tone)
  float length_taus;  // the voice lasts this many body time constants
};

inline constexpr BassDrumTable kBassDrumTable{
    .start_hz = 104.0f,
    .target_hz = 52.0f,
    .glide_s = 0.006f,
    .start_phase = 0.25f,
    .body_gain = 0.4f,
    .decay_s = 0.05f,
    .click_gain = 0.25f,
    .click_tau_s = 0.0007f,
    .click_s = 0.01f,
    .click_hz = 500.0f,
    .length_taus = 8.0f,
};

// The body's gliding sine under env_a; the click, noise through filter_1 under env_b.
inline constexpr VoiceParts kBassDrumParts{.segments = 2,
                                           .sines = 1,
                                           .fixed_hz = {0.0f, 0.0f},
                                           .sections = 1,
                                           .source = FilterSource::noise};

// The sample from its parts: the body's sine and the click's filtered noise
// (0 once the click has ended), each under its envelope's gain. Read by the
// recipe and the pool renderer alike.
inline float bass_drum_mix(float body, float click, float body_gain, float click_gain) {
  return body * body_gain + click * click_gain;
}

inline float bass_drum_decay_s(float decay) {
  return kBassDrumTable.decay_s * pow_f(2.0f, 2.0f * decay);
}
inline float bass_drum_click_hz(float tone) {
  return kBassDrumTable.click_hz * pow_f(2.0f, 4.0f * tone);
}

}  // namespace zumbak
