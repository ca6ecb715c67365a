#pragma once

// The sixteen drum voices: one plain record per sound, triggered with the
// knob values of its row and rendered sample by sample.
//
// Threading: voices are touched only on the audio thread, by the engine that
// owns the pool. Nothing here allocates, locks or throws after build_voices.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/dsp/biquad.h"
#include "voices/dsp/envelope.h"
#include "voices/dsp/timing.h"

namespace zumbak {

// The number of a kind is also its slot in the pool. What each kind is (its
// code, the family that plays it, its place in the heard order) is listed
// once, in families.h, which checks the list against this enumeration.
enum class VoiceKind : uint8_t { BD, SD, LT, MT, HT, LC, MC, HC, RS, CL, CP, MA, CB, CY, OH, CH };
constexpr std::size_t kVoiceCount = static_cast<std::size_t>(VoiceKind::CH) + 1;

// Each knob runs from 0 to 1; 0.5 for a knob the instrument lacks.
struct VoiceKnobs {
  float level, tone, decay, snappy, tuning;
};

// One voice. Plain data: the pool is a fixed array rebuilt by assignment.
// A voice sounds while position < length.
struct DrumVoice {
  float sample_rate = 0.0f;       // Hz, fixed when the pool is built
  uint32_t position = 0;          // samples rendered since the last trigger
  uint32_t length = 0;            // samples the voice may sound
  uint32_t noise_state = 0;       // the voice's own xorshift32 state
  std::array<float, 6> osc_hz{};  // square-wave bank (metallic voices)
  std::array<float, 6> phase{};   // oscillator phases in cycles, [0, 1)
  float pitch_hz = 0.0f;          // current frequency of the gliding sine
  float pitch_target_hz = 0.0f;   // frequency the glide approaches
  float pitch_coef = 0.0f;        // glide coefficient
  Envelope env_a{};
  Envelope env_b{};
  Envelope env_c{};
  Biquad filter_1{};
  Biquad filter_2{};
  Biquad filter_3{};
  float level = 0.0f;              // effective level of the last trigger
  VoiceKind kind = VoiceKind::BD;  // fixed at construction
  uint32_t edits = 0;              // triggers and chokes so far: a copy of the
                                   // state held elsewhere is stale once it moves

  // trigger, next_sample and render_add play the voice through its kind's
  // recipe, so they are defined beside the list of families (families.cpp),
  // which sits above this record.

  // Starts the voice from position 0 with L = level^2 x accent_gain. A
  // trigger whose L is not above 0 changes nothing.
  void trigger(const VoiceKnobs& knobs, float accent_gain);

  // The next sample; 0 and no change at all when idle. The recipe's formula
  // at `position`, then position + 1; after a sample past samples(0.04) at
  // which all three envelopes have settled, the completion test ends the
  // voice (length 0).
  float next_sample();

  bool is_active() const { return position < length; }

  // Lets env_a fall to 0 from where it is, with time constant `seconds`.
  void choke(float seconds);

  // acc[i] += the next n samples, bit for bit what n calls of next_sample()
  // would add; nothing is added past the end of the voice.
  void render_add(float* acc, uint32_t n);
};

// Sixteen idle voices, slot i holding kind i, each noise generator at its seed
// (i + 1) XOR 0x9E3779B9.
std::array<DrumVoice, kVoiceCount> build_voices(float sample_rate);

// The same, written over an existing pool in place (no pool-sized temporary),
// for a reset on the audio thread.
void rebuild_voices(std::array<DrumVoice, kVoiceCount>& voices, float sample_rate);

}  // namespace zumbak
