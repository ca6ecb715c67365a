#pragma once

// The toms and congas: their constants, parts and mixing formula, read by
// their recipe (toms.cpp), the pool renderer and the panel's constants check.

#include <array>
#include <cstddef>

#include "voices/dsp/float_math.h"
#include "voices/families/drum_voice.h"
#include "voices/families/voice_parts.h"

namespace zumbak {

struct DrumShape {
  VoiceKind kind;
  float base_hz;
  float decay_s;      // time constant; the voice lasts length_taus of them
  float start_ratio;  // where the glide starts, relative to the pitch
};

inline constexpr std::array<DrumShape, 6> kDrumShapes{{
    {VoiceKind::LT, 95.0f, 0.08f, 1.08f},
    {VoiceKind::MT, 130.0f, 0.07f, 1.08f},
    {VoiceKind::HT, 180.0f, 0.06f, 1.08f},
    {VoiceKind::LC, 185.0f, 0.035f, 1.0f},
    {VoiceKind::MC, 260.0f, 0.035f, 1.0f},
    {VoiceKind::HC, 350.0f, 0.035f, 1.0f},
}};

struct TomTable {
  float glide_s;
  float gain;            // x L
  float tuning_octaves;  // the tuning knob's span, half each way
  float length_taus;
};

inline constexpr TomTable kTomTable{
    .glide_s = 0.06f,
    .gain = 0.45f,
    .tuning_octaves = 0.4f,
    .length_taus = 8.0f,
};

struct TomOrConga {
  // One gliding sine under env_a.
  static constexpr VoiceParts parts{.segments = 1, .sines = 1};

  static void set_up(DrumVoice& v, const VoiceKnobs& knobs);
  static float sample(DrumVoice& v);

  // The sample: the sine under its envelope.
  template <class At>
  static float mix(const At& at) {
    return at.sine(0) * at.env(0);
  }
};

constexpr std::size_t kFirstDrumSlot = static_cast<std::size_t>(VoiceKind::LT);
static_assert([] {
  for (std::size_t i = 0; i < kDrumShapes.size(); ++i)
    if (static_cast<std::size_t>(kDrumShapes[i].kind) != kFirstDrumSlot + i) return false;
  return true;
}());

inline const DrumShape& drum_shape(VoiceKind kind) {
  return kDrumShapes[static_cast<std::size_t>(kind) - kFirstDrumSlot];
}

// The pitch for the tuning knob: 2^((tuning - 0.5) x 0.4) x the base.
inline float drum_hz(const DrumShape& shape, float tuning) {
  return pow_f(2.0f, (tuning - 0.5f) * kTomTable.tuning_octaves) * shape.base_hz;
}

}  // namespace zumbak
