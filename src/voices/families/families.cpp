// The voice record played by its kind's recipe: the shared trigger steps
// and the completion test around what each family's recipe does.

#include "voices/families/families.h"

#include "voices/dsp/timing.h"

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

void DrumVoice::render_add(float* acc, uint32_t n) {
  for (uint32_t i = 0; i < n && is_active(); ++i) acc[i] += next_sample();
}

}  // namespace zumbak
