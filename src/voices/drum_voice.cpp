/*
 * Sets up the voice slots so that the index of each equals the number of its kind, and chokes a
 * voice by steering env_a toward zero.
 */
#include "voices/drum_voice.h"

namespace zumbak {

void DrumVoice::trigger(const VoiceKnobs&, float) {}
float DrumVoice::next_sample() { return 0.0f; }
void DrumVoice::choke(float seconds) {
  env_a.target = 0.0f;
  env_a.coef = time_coef(seconds, sample_rate);
}
void DrumVoice::render_add(float*, uint32_t) {}

std::array<DrumVoice, kVoiceCount> build_voices(float sample_rate) {
  std::array<DrumVoice, kVoiceCount> voices{};
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    voices[i].kind = static_cast<VoiceKind>(i);
    voices[i].sample_rate = sample_rate;
    // i + 1 differs from slot to slot, so no two voices start from the same noise state.
    voices[i].noise_state = static_cast<uint32_t>(i + 1) ^ 0x9E3779B9u;
  }
  return voices;
}

}  // namespace zumbak
