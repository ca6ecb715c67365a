#pragma once
// The sequencer's clock as it stands between two blocks: where the internal
// clock will be at the next block's first sample, the absolute step last
// triggered (so that a host staying on a step does not play it twice) and
// whether the internal clock ran in the previous block. Owned by the engine,
// moved on by the step stage.

#include <cstdint>
#include <limits>

namespace zumbak {

// `last_step` when no step has been triggered.
inline constexpr int64_t kNoStep = std::numeric_limits<int64_t>::min();

struct SequencerClock {
  double steps = 0.0;             // internal clock position at the next block's first sample
  int64_t last_step = kNoStep;    // absolute step last triggered
  bool internal_running = false;  // the internal clock ran in the previous block
};

}  // namespace zumbak
