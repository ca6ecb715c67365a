// Toms and congas: one sine under an exponential decay. A tom starts 8 %
// sharp and glides down to its pitch (time constant 60 ms); a conga holds
// its pitch. Tuning moves the pitch up to 0.2 octave either way.

#include "voices/families/toms.h"

#include "voices/dsp/timing.h"
#include "voices/families/plain_steps.h"

namespace zumbak {

void TomOrConga::set_up(DrumVoice& v, const VoiceKnobs& knobs) {
  const float rate = v.sample_rate;
  const DrumShape& shape = drum_shape(v.kind);
  const float hz = drum_hz(shape, knobs.tuning);
  v.pitch_target_hz = hz;
  v.pitch_hz = shape.start_ratio * hz;
  v.pitch_coef = time_coef(kTomTable.glide_s, rate);
  v.env_a = {kTomTable.gain * v.level, 0.0f, time_coef(shape.decay_s, rate)};
  v.length = samples(kTomTable.length_taus * shape.decay_s, rate);
}

float TomOrConga::sample(DrumVoice& v) {
  PlainSample at{v, parts};
  at.sines[0] = gliding_sine(v);
  at.gains[0] = v.env_a.next();
  return mix(at);
}

}  // namespace zumbak
