// Toms and congas: one sine under an exponential decay. A tom starts 8 %
// sharp and glides down to its pitch (time constant 60 ms); a conga holds
// its pitch. Tuning moves the pitch up to 0.2 octave either way.

#include <array>
#include <cstddef>

#include "voices/float_math.h"
#include "voices/plain_steps.h"
#include "voices/recipe.h"
#include "voices/timing.h"

namespace zumbak {
namespace {

struct DrumShape {
  VoiceKind kind;
  float base_hz;
  float decay_s;      // time constant; the voice lasts 8 of them
  float start_ratio;  // where the glide starts, relative to the pitch
};

constexpr std::array<DrumShape, 6> kShapes{{
    {VoiceKind::LT, 95.0f, 0.08f, 1.08f},
    {VoiceKind::MT, 130.0f, 0.07f, 1.08f},
    {VoiceKind::HT, 180.0f, 0.06f, 1.08f},
    {VoiceKind::LC, 185.0f, 0.035f, 1.0f},
    {VoiceKind::MC, 260.0f, 0.035f, 1.0f},
    {VoiceKind::HC, 350.0f, 0.035f, 1.0f},
}};

constexpr std::size_t kFirstSlot = static_cast<std::size_t>(VoiceKind::LT);
static_assert([] {
  for (std::size_t i = 0; i < kShapes.size(); ++i)
    if (static_cast<std::size_t>(kShapes[i].kind) != kFirstSlot + i) return false;
  return true;
}());

void set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const DrumShape& shape = kShapes[static_cast<std::size_t>(v.kind) - kFirstSlot];
  const float tune = pow_f(2.0f, (knobs.tuning - 0.5f) * 0.4f);
  const float hz = tune * shape.base_hz;
  v.pitch_target_hz = hz;
  v.pitch_hz = shape.start_ratio * hz;
  v.pitch_coef = time_coef(0.06f, rate);
  v.env_a = {0.45f * v.level, 0.0f, time_coef(shape.decay_s, rate)};
  v.length = samples(8.0f * shape.decay_s, rate);
}

float sample(DrumVoice& v) {
  const float s = gliding_sine(v);
  return s * v.env_a.next();
}

}  // namespace

constinit const Recipe kTomOrConga{&set_up, &sample};

}  // namespace zumbak
