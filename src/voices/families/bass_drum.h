#pragma once

// The bass drum: its constants, parts and mixing formula, read by its recipe
// (bass_drum.cpp), the pool renderer and the panel's constants check.

#include "voices/dsp/float_math.h"
#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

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

struct BassDrum {
  // The body's gliding sine under env_a; the click, noise through filter_1
  // under env_b, during its first 10 ms only.
  static constexpr VoiceParts parts{.segments = 2,
                                    .sines = 1,
                                    .sections = 1,
                                    .source = FilterSource::noise,
                                    .marks = 1,
                                    .marks_s = {kBassDrumTable.click_s},
                                    .source_until = 0};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample from its parts: the body, and the click until it ends, each
  // under its envelope's gain.
  template <class At>
  static float mix(const At& at) {
    const float click = at.before(0) ? at.filter(1) : 0.0f;
    return at.sine(0) * at.env(0) + click * at.env(1);
  }
};

inline float bass_drum_decay_s(float decay) {
  return kBassDrumTable.decay_s * pow_f(2.0f, 2.0f * decay);
}
inline float bass_drum_click_hz(float tone) {
  return kBassDrumTable.click_hz * pow_f(2.0f, 4.0f * tone);
}

}  // namespace zumbak
