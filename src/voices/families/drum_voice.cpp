/*
 * Sets up the voice pool in place and fades a voice early.
 */
#include "voices/families/drum_voice.h"

#include <array>

namespace zumbak {

void DrumVoice::choke(float seconds) {
  ++edits;
  env_a.target = 0.0f;
  env_a.coef = time_coef(seconds, sample_rate);
}

void rebuild_voices(std::array<DrumVoice, kVoiceCount>& voices, float sample_rate) {
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    DrumVoice& v = voices[i];
    // Clears every field, so kind, rate and seed must follow; length 0 means idle.
    v = DrumVoice{};
    v.kind = static_cast<VoiceKind>(i);
    v.sample_rate = sample_rate;
    // Differs by slot and is never 0, where xorshift32 would stick.
    v.noise_state = static_cast<uint32_t>(i + 1) ^ 0x9E3779B9u;
  }
}

std::array<DrumVoice, kVoiceCount> build_voices(float sample_rate) {
  std::array<DrumVoice, kVoiceCount> voices;
  rebuild_voices(voices, sample_rate);
  return voices;
}

}  // namespace zumbak
