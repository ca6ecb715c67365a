#pragma once
// The audio engine: sixteen fixed voice slots, the sequencer clock, the
// master gain and the limiter state. Plain data, held by value in the
// plug-in object and rebuilt in place by initialise and reset; nothing in it
// allocates. Touched only on the thread that processes audio (or under the
// host's lock around initialise and reset).

#include <array>
#include <cstdint>
#include <optional>

#include "lib/engine/host_position.h"
#include "lib/engine/note_trigger.h"
#include "lib/engine/output_stage.h"
#include "lib/engine/param_snapshot.h"
#include "lib/engine/sequencer_clock.h"
#include "voices/families/drum_voice.h"
#include "voices/pool/pool_renderer.h"

namespace zumbak {

struct Engine {
  // A new engine running the given kernels: all voices idle, the clock
  // cleared, the master gain at its start value.
  explicit Engine(float sample_rate = 48000.0f, KernelSet kernels = chosen_kernel_set());

  // Back to a new engine's state for `sample_rate`, written in place: the
  // engine is tens of kilobytes, too large for a temporary on an audio
  // thread's stack. The kernels and the fixed sines the scratch reads are
  // kept.
  void reset(float sample_rate);

  std::array<DrumVoice, kVoiceCount> voices;
  SequencerClock clock;
  float sample_rate;
  static constexpr float kStartGain = 0.8f;
  float master_gain = kStartGain;
  float peak = 0.0f;

  // Derived from sample_rate, kept so that a block does not take the two
  // exponentials again; recomputed whenever sample_rate differs from
  // coef_rate. The values are those computed per block.
  MixCoefficients coef;
  float coef_rate;

  LimiterPath limiter;  // the output limiter's, for the kernels in scratch

  // The voice passes' lanes and working space. The lanes carry the sounding
  // voices' state from block to block, the records being kept up to date
  // beside them; a copied or replaced engine loads its lanes afresh.
  PoolScratch scratch;
};

// Renders one block of n mono samples into out and returns the playing step
// (0..15) or -1. Per sample i, in order: the step stage triggers the steps
// due at i, the note stage the notes due at i, and the mixing stage sums the
// voices and writes out[i]; a trigger at i is heard from out[i] on.
int32_t process_block(Engine& engine, float* out, uint32_t n, const ParamSnapshot& snapshot,
                      const PatternSnapshot& pattern, const std::optional<HostPosition>& host,
                      const NoteTrigger* triggers, uint32_t count);

}  // namespace zumbak
