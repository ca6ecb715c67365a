#pragma once
// A plain, sample-by-sample rendering of one block, written straight from
// the engine's rules with no regard for speed: every sample runs the step
// scan, the note scan, sums all sixteen slots and takes the limiter's
// logarithm. The engine's own process_block must match it bit for bit.

#include <cstdint>
#include <optional>

#include "lib/engine/engine.h"

namespace zumbak::testing {

int32_t process_block_reference(Engine& engine, float* out, uint32_t n,
                                const ParamSnapshot& snapshot, const PatternSnapshot& pattern,
                                const std::optional<HostPosition>& host,
                                const NoteTrigger* triggers, uint32_t count);

}  // namespace zumbak::testing
