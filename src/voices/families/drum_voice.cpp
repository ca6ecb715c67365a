#include "voices/families/drum_voice.h"

#include <array>

#include "voices/families/families.h"

namespace zumbak {
namespace {

const Recipe& recipe_of(VoiceKind kind) {
  return kRecipes[static_cast<std::size_t>(kind)];
}

}  // namespace

void DrumVoice::trigger(const VoiceKnobs& knobs, float accent_gain) {
  const float L = knobs.level * knobs.level * accent_gain;
  // Not above 0 (or not a number): the voice goes on as it was.
  if (!(L > 0.0f)) return;
  ++edits;
  position = 0;
  level = L;
  phase.fill(0.0f);
  env_a = env_b = env_c = Envelope{};
  recipe_of(kind).set_up(*this, knobs);
}

float DrumVoice::next_sample() {
  if (!is_active()) return 0.0f;
  const Recipe& recipe = recipe_of(kind);
  // The recipe changes course at its marks, before the sample there.
  if (recipe.at_mark != nullptr) {
    for (int m = 0; m < recipe.parts.marks; ++m)
      if (position == samples(recipe.parts.marks_s[static_cast<std::size_t>(m)], sample_rate))
        recipe.at_mark(*this, m);
  }
  const float sample = recipe.sample(*this);
  ++position;
  // The completion test, from the sample after the first 40 ms on.
  if (position - 1 > samples(0.04f, sample_rate) && env_a.settled() && env_b.settled() &&
      env_c.settled())
    length = 0;
  return sample;
}

void DrumVoice::choke(float seconds) {
  ++edits;
  env_a.target = 0.0f;
  env_a.coef = time_coef(seconds, sample_rate);
}

void DrumVoice::render_add(float* acc, uint32_t n) {
  for (uint32_t i = 0; i < n && is_active(); ++i) acc[i] += next_sample();
}

void rebuild_voices(std::array<DrumVoice, kVoiceCount>& voices, float sample_rate) {
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    DrumVoice& v = voices[i];
    v = DrumVoice{};
    v.kind = static_cast<VoiceKind>(i);
    v.sample_rate = sample_rate;
    v.noise_state = static_cast<uint32_t>(i + 1) ^ 0x9E3779B9u;
  }
}

std::array<DrumVoice, kVoiceCount> build_voices(float sample_rate) {
  std::array<DrumVoice, kVoiceCount> voices;
  rebuild_voices(voices, sample_rate);
  return voices;
}

}  // namespace zumbak
