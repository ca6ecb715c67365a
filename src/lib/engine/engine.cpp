#include "lib/engine/engine.h"

#include <algorithm>

#include "lib/engine/note_stage.h"
#include "lib/engine/step_stage.h"
#include "voices/pool/pool_renderer.h"

namespace zumbak {

namespace {

// Samples summed per pass over the voices.
constexpr uint32_t kChunk = 256;

}  // namespace

Engine::Engine(float rate, KernelSet kernels) : limiter(limiter_path_for(kernels)) {
  scratch.kernels = kernels;
  reset(rate);
}

void Engine::reset(float rate) {
  rebuild_voices(voices, rate);
  clock = SequencerClock{};
  sample_rate = rate;
  master_gain = kStartGain;
  peak = 0.0f;
  coef = mix_coefficients(rate);
  coef_rate = rate;
  scratch.clear();
}

// The voices render one at a time over each run of samples between two
// trigger points, into a sum that starts from 0 on every sample and takes
// the active voices in slot order: the same additions, in the same order, as
// summing all sixteen slots sample by sample. Idle voices are not visited.
int32_t process_block(Engine& engine, float* out, uint32_t n, const ParamSnapshot& snapshot,
                      const PatternSnapshot& pattern, const std::optional<HostPosition>& host,
                      const NoteTrigger* triggers, uint32_t count) {
  StepStage steps(engine.clock, engine.sample_rate, engine.voices, snapshot, pattern, host, n);
  NoteStage notes(triggers, count);

  if (!(engine.coef_rate == engine.sample_rate)) {
    engine.coef = mix_coefficients(engine.sample_rate);
    engine.coef_rate = engine.sample_rate;
  }
  OutputStage output{.master_gain = engine.master_gain,
                     .peak = engine.peak,
                     .master = snapshot.master,
                     .coef = engine.coef,
                     .limiter = engine.limiter};

  float sum[kChunk];
  uint32_t i = 0;
  while (i < n) {
    steps.run(i);
    notes.run(i, engine.voices, snapshot);
    const uint32_t next = std::min({steps.next_due(i), notes.next_due(), n});
    while (i < next) {
      const uint32_t m = std::min(next - i, kChunk);
      std::fill_n(sum, m, 0.0f);
      render_pool(engine.voices, engine.scratch, sum, m);
      output.process_run(sum, out + i, m);
      i += m;
    }
  }

  engine.master_gain = output.master_gain;
  engine.peak = output.peak;
  return steps.finish();
}

}  // namespace zumbak
