#include "voices/pool/fixed_sines.h"

#include "voices/dsp/float_math.h"
#include "voices/dsp/sine.h"
#include "voices/families/drum_voice.h"

namespace zumbak {

FixedSines::FixedSines(float sample_rate) : rate_(sample_rate) {
  const auto voices = build_voices(sample_rate);
  std::vector<float> argument;
  for (std::size_t l = 0; l < pool::kSineLanes.size(); ++l) {
    const pool::SineLane& lane = pool::kSineLanes[l];
    row_[l] = -1;
    if (lane.fixed_hz == 0.0f) continue;
    // The voice's length from a trigger: every sample it can sound.
    DrumVoice v = voices[static_cast<std::size_t>(lane.voice)];
    v.trigger({1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
    const uint32_t n = v.length;
    row_[l] = static_cast<int32_t>(values_.size());
    length_[l] = n;
    // The oscillator's own steps: the argument 2 pi x phase, then the phase
    // moves on by frequency / rate.
    argument.resize(n);
    const float step = lane.fixed_hz / sample_rate;
    float phase = 0.0f;
    for (uint32_t j = 0; j < n; ++j) {
      argument[j] = kTwoPi * phase;
      phase = frac(phase + step);
    }
    values_.resize(values_.size() + n);
    sin_f_batch(chosen_kernel_set(), argument.data(), values_.data() + row_[l], n);
  }
}

}  // namespace zumbak
